/*
 * Builds and prints an ordered tree of name/value pairs. Nodes are added by depth relative to the
 * most recently added branch, so the order of insertion determines the shape of the tree.
 * Searching, the text dumps and the JSON form are recursive walks that visit the children in that
 * same order; the text walks leave out the node they start from, while the JSON includes it.
 */
#include "monitor/usbprobe/OutlineViewNode.h"

#include <cctype>

namespace moorline {

namespace {

bool equalsIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // tolower is undefined for negative values other than EOF, so bytes above 0x7F must be
        // made unsigned first.
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

} // namespace

OutlineViewNode::OutlineViewNode(std::string name, std::string value)
    : name_(std::move(name)), value_(std::move(value)) {}

// Growing the vector can move the children, so pointers obtained earlier from childAtIndex or
// deepestChild may dangle afterwards.
void OutlineViewNode::addChild(OutlineViewNode child) {
    children_.push_back(std::move(child));
}

const OutlineViewNode* OutlineViewNode::childAtIndex(std::size_t index) const {
    return index < children_.size() ? &children_[index] : nullptr;
}

OutlineViewNode* OutlineViewNode::childAtIndex(std::size_t index) {
    return index < children_.size() ? &children_[index] : nullptr;
}

void OutlineViewNode::addNode(OutlineViewNode node, int depth) {
    OutlineViewNode* target = this;
    // With depth 2, if the last child has no children of its own, the walk stops there and the new
    // node becomes its child. A negative depth acts like 0.
    for (int step = 0; step < depth && !target->children_.empty(); ++step)
        target = &target->children_.back();
    target->children_.push_back(std::move(node));
}

void OutlineViewNode::addNodeWithName(const char* name, const char* value, int depth) {
    addNode(OutlineViewNode(name ? name : "", value ? value : ""), depth);
}

OutlineViewNode& OutlineViewNode::deepestChild() {
    OutlineViewNode* node = this;
    while (!node->children_.empty())
        node = &node->children_.back();
    return *node;
}

void OutlineViewNode::appendMatches(std::string& out, const std::string& key) const {
    for (const auto& child : children_) {
        if (equalsIgnoringCase(child.name_, key)) {
            out += child.name_;
            out += "   ";
            out += child.value_;
        }
        // Descends below matching nodes too, so nested matches are also collected.
        child.appendMatches(out, key);
    }
}

std::string OutlineViewNode::stringRepresentation(const std::string& key, int /*depth*/) const {
    std::string out;
    appendMatches(out, key);
    return out;
}

void OutlineViewNode::appendRepresentation(std::string& out, int depth, bool withNames) const {
    for (const auto& child : children_) {
        // A negative depth is raised to 0 before the cast, which would otherwise turn it into a
        // huge count.
        out.append(static_cast<std::size_t>(depth > 0 ? depth : 0) * 4, ' ');
        if (withNames) {
            out += child.name_;
            out += "   ";
        }
        out += child.value_;
        out += '\n';
        child.appendRepresentation(out, depth + 1, withNames);
    }
}

std::string OutlineViewNode::stringRepresentation(int depth) const {
    std::string out;
    appendRepresentation(out, depth, true);
    return out;
}

std::string OutlineViewNode::stringRepresentationOfValues(int depth) const {
    std::string out;
    appendRepresentation(out, depth, false);
    return out;
}

Json OutlineViewNode::dictionaryVersionOfMe() const {
    Json children = Json::array();
    for (const auto& child : children_) {
        // A child with children becomes a full object, whose own children are converted the same
        // way.
        if (child.isExpandable())
            children.push_back(child.dictionaryVersionOfMe());
        else if (child.name_.empty())
            children.push_back(child.value_);
        else
            children.push_back(Json::object({{child.name_, child.value_}}));
    }
    return Json{{"nodeName", name_}, {"nodeValue", value_}, {"children", std::move(children)}};
}

} // namespace moorline
