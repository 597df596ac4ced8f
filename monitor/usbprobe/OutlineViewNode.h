#pragma once

#include "common/Json.h"

#include <cstddef>
#include <string>
#include <vector>

namespace moorline {

// One node of a device's name/value tree. Children are owned, in insertion order.
class OutlineViewNode {
public:
    OutlineViewNode() = default;
    OutlineViewNode(std::string name, std::string value);

    const std::string& name() const { return name_; }
    const std::string& value() const { return value_; }
    void setName(std::string name) { name_ = std::move(name); }
    void setValue(std::string value) { value_ = std::move(value); }

    void addChild(OutlineViewNode child);
    const std::vector<OutlineViewNode>& children() const { return children_; }
    std::size_t childrenCount() const { return children_.size(); }
    // nullptr when out of range.
    const OutlineViewNode* childAtIndex(std::size_t index) const;
    OutlineViewNode* childAtIndex(std::size_t index);
    void removeAllChildren() { children_.clear(); }
    bool isExpandable() const { return !children_.empty(); }

    // Depth 0 appends to this node; depth d > 0 first walks d steps down, each time to the
    // last child, and appends there (stopping early where a node has no children).
    void addNode(OutlineViewNode node, int depth);
    void addNodeWithName(const char* name, const char* value, int depth);
    // Follows the last child down to a node without children (this node when it has none).
    OutlineViewNode& deepestChild();

    // Pre-order walk below this node: "name   value" for every node whose name equals key
    // ignoring ASCII case, concatenated without separator.
    std::string stringRepresentation(const std::string& key, int depth) const;
    // The indented dump of the subtree below this node: one "name   value\n" line per node,
    // the children of this node indented by 4*depth blanks, four more per level below.
    std::string stringRepresentation(int depth) const;
    // The same dump with values only ("value\n").
    std::string stringRepresentationOfValues(int depth) const;

    // {"nodeName", "nodeValue", "children"}; a childless child is its value (empty name) or
    // {name: value}.
    Json dictionaryVersionOfMe() const;

private:
    void appendRepresentation(std::string& out, int depth, bool withNames) const;
    void appendMatches(std::string& out, const std::string& key) const;

    std::string name_;
    std::string value_;
    std::vector<OutlineViewNode> children_;
};

} // namespace moorline
