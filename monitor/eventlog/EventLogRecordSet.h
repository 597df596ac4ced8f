#pragma once

#include "common/Json.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace moorline {

// A multiset of event log elements (record dictionaries as the file holds them). Elements are
// told apart by their whole content, not by "PK" alone: a file may hold two elements with one
// number, or elements without any, and each of them is a record of its own. Identical
// elements count as often as they occur.
class EventLogRecordSet {
public:
    void add(const Json& element);
    // How many elements equal to this one the set holds.
    std::size_t count(const Json& element) const;
    // Takes out one element equal to this one; whether there was one.
    bool removeOne(const Json& element);
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    void clear();

private:
    std::unordered_map<std::int64_t, std::vector<Json>> byPK_; // the number narrows the search
    std::size_t size_ = 0;
};

} // namespace moorline
