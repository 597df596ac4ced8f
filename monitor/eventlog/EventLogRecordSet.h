#pragma once

#include "common/Json.h"
#include "monitor/eventlog/SharedText.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

namespace moorline {

// A multiset of event log elements (record dictionaries as the file holds them). Elements are
// told apart by their whole content, not by "PK" alone: a file may hold two elements with one
// number, or elements without any, and each of them is a record of its own. Identical
// elements count as often as they occur.
//
// An element is kept as its key, its compact JSON text, which is the same for equal elements
// and much smaller than the parsed value; the text is shared with whoever holds it already
// (the event log's records in memory), not copied. Lookups hash it, so a file whose elements
// all share one number (or have none) costs no more than one with distinct numbers.
class EventLogRecordSet {
public:
    using Text = SharedText;

    static std::string keyOf(const Json& element) { return element.dump(); }

    // Adds an element by its key.
    void add(Text key);
    bool contains(std::string_view key) const { return entries_.contains(key); }
    // Takes out one element with this key; whether there was one.
    bool removeOne(std::string_view key);
    std::size_t size() const { return size_; }
    // The bytes of the keys held, each counted as often as it is in the set.
    std::size_t bytes() const { return bytes_; }
    bool empty() const { return size_ == 0; }
    void clear();

private:
    struct Entry {
        Text key;
        std::size_t count = 0;
    };
    std::unordered_map<std::string_view, Entry> entries_; // viewed into Entry::key
    std::size_t size_ = 0;
    std::size_t bytes_ = 0;
};

} // namespace moorline
