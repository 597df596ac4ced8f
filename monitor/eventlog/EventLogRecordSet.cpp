#include "monitor/eventlog/EventLogRecordSet.h"

namespace moorline {

void EventLogRecordSet::add(Text key) {
    const std::string_view view = *key;
    auto it = entries_.find(view);
    if (it == entries_.end())
        it = entries_.emplace(view, Entry{std::move(key), 0}).first;
    ++it->second.count;
    ++size_;
    bytes_ += view.size();
}

bool EventLogRecordSet::removeOne(std::string_view key) {
    const auto it = entries_.find(key);
    if (it == entries_.end())
        return false;
    --size_;
    bytes_ -= key.size();
    // The key may view the stored text itself: nothing is read from it after the erase.
    if (--it->second.count == 0)
        entries_.erase(it);
    return true;
}

void EventLogRecordSet::clear() {
    entries_.clear();
    size_ = 0;
    bytes_ = 0;
}

} // namespace moorline
