#include "monitor/eventlog/EventLogRecordSet.h"

namespace moorline {

const std::string& EventLogRecordSet::add(std::string key) {
    const auto it = counts_.try_emplace(std::move(key), 0).first;
    ++it->second;
    ++size_;
    bytes_ += it->first.size();
    return it->first;
}

bool EventLogRecordSet::removeOne(const std::string& key) {
    const auto it = counts_.find(key);
    if (it == counts_.end())
        return false;
    --size_;
    bytes_ -= it->first.size();
    // The key may be the stored one itself: nothing is read from it after the erase.
    if (--it->second == 0)
        counts_.erase(it);
    return true;
}

void EventLogRecordSet::clear() {
    counts_.clear();
    size_ = 0;
    bytes_ = 0;
}

} // namespace moorline
