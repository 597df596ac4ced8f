#include "common/Nesting.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace moorline {

namespace {

constexpr std::string_view kBinaryMagic = "bplist00";

// The object table of a binary property list, read only as far as its containers go.
class BinaryObjects {
public:
    explicit BinaryObjects(std::string_view bytes)
        : data_(reinterpret_cast<const unsigned char*>(bytes.data())), size_(bytes.size()) {}

    // Reads the trailer; false when it describes no table that fits the bytes.
    bool open() {
        constexpr std::size_t kTrailer = 32;
        if (size_ < kBinaryMagic.size() + kTrailer)
            return false;
        const std::size_t at = size_ - kTrailer;
        offsetSize_ = data_[at + 6];
        refSize_ = data_[at + 7];
        return number(at + 8, 8, count_) && number(at + 16, 8, top_) &&
               number(at + 24, 8, table_) && offsetSize_ >= 1 && offsetSize_ <= 8 &&
               refSize_ >= 1 && refSize_ <= 8 && count_ > 0 && count_ <= size_ && top_ < count_ &&
               table_ < size_ && (size_ - table_) / offsetSize_ >= count_;
    }

    std::uint64_t count() const { return count_; }
    std::uint64_t top() const { return top_; }

    // Where the references of object index start and how many there are: none for objects
    // that are not arrays, sets or dictionaries (a dictionary refers to its keys and values).
    // False when the object cannot be read.
    bool references(std::uint64_t index, std::size_t& start, std::uint64_t& refs) const {
        std::uint64_t offset = 0;
        if (!number(table_ + index * offsetSize_, offsetSize_, offset) || offset >= size_)
            return false;
        const unsigned char marker = data_[offset];
        const unsigned kind = marker >> 4;
        refs = 0;
        start = 0; // no container starts its references at offset 0
        if (kind != 0xA && kind != 0xC && kind != 0xD)
            return true;
        std::uint64_t length = marker & 0x0F;
        start = offset + 1;
        if (length == 0x0F) {
            if (start >= size_ || (data_[start] >> 4) != 0x1 || (data_[start] & 0x0F) > 3)
                return false;
            const std::size_t width = std::size_t{1} << (data_[start] & 0x0F);
            if (!number(start + 1, width, length))
                return false;
            start += 1 + width;
        }
        refs = kind == 0xD ? length * 2 : length;
        if (length > size_ || start > size_ || (size_ - start) / refSize_ < refs)
            return false;
        return true;
    }

    std::uint64_t reference(std::size_t start, std::uint64_t i) const {
        std::uint64_t value = 0;
        number(start + i * refSize_, refSize_, value);
        return value;
    }

private:
    bool number(std::uint64_t at, std::size_t width, std::uint64_t& value) const {
        if (at > size_ || size_ - at < width)
            return false;
        value = 0;
        for (std::size_t i = 0; i < width; ++i)
            value = (value << 8) | data_[at + i];
        return true;
    }

    const unsigned char* data_;
    std::size_t size_;
    std::size_t offsetSize_ = 0, refSize_ = 0;
    std::uint64_t count_ = 0, top_ = 0, table_ = 0;
};

// The first of chars at or after from outside double-quoted parts, as libplist skips them
// inside tags and declarations; npos when there is none or a quote is not closed.
std::size_t findOutsideQuotes(std::string_view text, std::size_t from, std::string_view chars) {
    for (std::size_t at = from; at < text.size(); ++at) {
        if (text[at] == '"') {
            at = text.find('"', at + 1);
            if (at == std::string_view::npos)
                return at;
        } else if (chars.find(text[at]) != std::string_view::npos) {
            return at;
        }
    }
    return std::string_view::npos;
}

// The same for a string, which is looked for before a quote is skipped.
std::size_t findStringOutsideQuotes(std::string_view text, std::size_t from,
                                    std::string_view piece) {
    for (std::size_t at = from; at < text.size(); ++at) {
        if (text.substr(at, piece.size()) == piece)
            return at;
        if (text[at] == '"') {
            at = text.find('"', at + 1);
            if (at == std::string_view::npos)
                return at;
        }
    }
    return std::string_view::npos;
}

// The '>' that ends the tag opened at `at`: its name runs to a blank, '<' or '>', the rest to
// '<' or '>' outside double quotes. npos when the tag does not end there (libplist stops).
std::size_t tagEnd(std::string_view text, std::size_t at) {
    std::size_t end = text.find_first_of(" \r\n\t<>", at + 1);
    if (end != std::string_view::npos && text[end] != '>')
        end = findOutsideQuotes(text, end, "<>");
    return end != std::string_view::npos && text[end] == '>' ? end : std::string_view::npos;
}

} // namespace

bool Nesting::jsonWithin(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit)
                return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

Json Nesting::parseJson(std::string_view text, int limit) {
    if (!jsonWithin(text, limit))
        return Json(Json::value_t::discarded);
    return Json::parse(text, nullptr, false);
}

bool Nesting::propertyListWithin(std::string_view bytes, int limit) {
    return bytes.starts_with(kBinaryMagic) ? binaryWithin(bytes, limit) : xmlWithin(bytes, limit);
}

// Elements are counted the way libplist 2.2 reads them, so that no markup it takes for an
// element is skipped here: a tag is empty when a '/' comes just before its '>'; comments, CDATA
// sections, processing instructions and the document type (with its internal subset up to
// "]>") hold no elements; where libplist stops at an error, so does the count. The limit allows
// for the <plist> element and a leaf element (<string>, <key>) around the containers.
bool Nesting::xmlWithin(std::string_view text, int limit) {
    constexpr auto npos = std::string_view::npos;
    const int elementLimit = limit + 2;
    int depth = 0;
    std::size_t at = 0;
    // Continues after piece (found at found), or ends the count when it was not found.
    const auto past = [&at, &text](std::size_t found, std::size_t length) {
        at = found == npos ? text.size() : found + length;
    };
    while ((at = text.find('<', at)) != npos) {
        const std::string_view rest = text.substr(at);
        if (rest.starts_with("<!--")) {
            past(text.find("-->", at + 4), 3);
        } else if (rest.starts_with("<![CDATA[")) {
            past(text.find("]]>", at + 9), 3);
        } else if (rest.starts_with("<?")) {
            past(findStringOutsideQuotes(text, at + 2, "?>"), 2);
        } else if (rest.starts_with("<!DOCTYPE")) {
            const std::size_t mark = findOutsideQuotes(text, at + 9, "[>");
            if (mark != npos && text[mark] == '[')
                past(findStringOutsideQuotes(text, mark, "]>"), 2);
            else
                past(mark, 1);
        } else if (rest.starts_with("<!")) {
            return true; // libplist knows no other declaration
        } else {
            const std::size_t end = tagEnd(text, at);
            if (end == npos)
                return true;
            if (rest.starts_with("</"))
                depth = std::max(0, depth - 1);
            else if (text[end - 1] != '/' && ++depth > elementLimit)
                return false;
            at = end + 1;
        }
    }
    return true;
}

// The longest chain of containers from the top object, and the number of nodes libplist builds
// (it builds an object anew for every reference to it), found by a walk with its own stack
// (never deeper than the limit) that measures every object once.
bool Nesting::binaryWithin(std::string_view bytes, int limit) {
    BinaryObjects objects(bytes);
    if (!objects.open())
        return false;
    enum : std::uint8_t { kUnseen, kOnPath, kMeasured };
    std::vector<std::uint8_t> state(objects.count(), kUnseen);
    struct Measure {
        std::uint16_t height = 0;
        std::uint64_t nodes = 1; // saturates past kMaxBinaryNodes
    };
    std::vector<Measure> measures(objects.count());
    const auto add = [](Measure& into, const Measure& child) {
        into.height = std::max<std::uint16_t>(into.height, child.height);
        into.nodes = std::min(into.nodes + child.nodes, kMaxBinaryNodes + 1);
    };
    struct Frame {
        std::uint64_t index;
        std::size_t start;
        std::uint64_t refs;
        std::uint64_t next;
        Measure below; // height: the deepest child's
    };
    std::vector<Frame> path;
    // Opens object index: a leaf is measured at once, a container joins the path.
    const auto open = [&](std::uint64_t index) {
        Frame frame{index, 0, 0, 0, {}};
        if (!objects.references(index, frame.start, frame.refs))
            return false;
        if (frame.start == 0) {
            state[index] = kMeasured;
            return true;
        }
        if (static_cast<int>(path.size()) >= limit)
            return false;
        state[index] = kOnPath;
        path.push_back(frame);
        return true;
    };
    if (!open(objects.top()))
        return false;
    while (!path.empty()) {
        Frame& frame = path.back();
        if (frame.next < frame.refs) {
            const std::uint64_t child = objects.reference(frame.start, frame.next++);
            if (child >= objects.count() || state[child] == kOnPath)
                return false;
            if (state[child] == kUnseen && !open(child))
                return false;
            if (state[child] == kMeasured)
                add(path.back().below, measures[child]);
            continue;
        }
        Measure& measured = measures[frame.index];
        measured.height = static_cast<std::uint16_t>(frame.below.height + 1);
        measured.nodes = frame.below.nodes;
        state[frame.index] = kMeasured;
        const Measure done = measured;
        path.pop_back();
        if (!path.empty())
            add(path.back().below, done);
    }
    return measures[objects.top()].nodes <= kMaxBinaryNodes;
}

} // namespace moorline
