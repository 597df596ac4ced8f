#include "monitor/eventlog/EventLogRecordSet.h"

#include "monitor/eventlog/MLLogItem.h"

#include <algorithm>

namespace moorline {

void EventLogRecordSet::add(const Json& element) {
    byPK_[MLLogItem::pkOfDictionary(element)].push_back(element);
    ++size_;
}

std::size_t EventLogRecordSet::count(const Json& element) const {
    const auto bucket = byPK_.find(MLLogItem::pkOfDictionary(element));
    if (bucket == byPK_.end())
        return 0;
    return static_cast<std::size_t>(
        std::count(bucket->second.begin(), bucket->second.end(), element));
}

bool EventLogRecordSet::removeOne(const Json& element) {
    const auto bucket = byPK_.find(MLLogItem::pkOfDictionary(element));
    if (bucket == byPK_.end())
        return false;
    auto& elements = bucket->second;
    const auto it = std::find(elements.begin(), elements.end(), element);
    if (it == elements.end())
        return false;
    elements.erase(it);
    if (elements.empty())
        byPK_.erase(bucket);
    --size_;
    return true;
}

void EventLogRecordSet::clear() {
    byPK_.clear();
    size_ = 0;
}

} // namespace moorline
