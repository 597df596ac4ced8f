#include "monitor/eventlog/MLEventLogFile.h"

#include "common/ConfigReader.h"
#include "common/ConfigWriter.h"
#include "common/DataDirectoryRights.h"
#include "common/MLPaths.h"
#include "common/RVLog.h"
#include "monitor/eventlog/MLLogItem.h"

namespace moorline {

MLEventLogFile& MLEventLogFile::sharedInstance() {
    static MLEventLogFile file([] { return MLPaths::sharedInstance().logFile(); });
    return file;
}

std::optional<Json> MLEventLogFile::readUnlocked() const {
    const auto path = path_ ? path_() : std::nullopt;
    if (!path)
        return std::nullopt;
    auto content = ConfigReader(*path, &link_).read();
    if (!content || !content->is_array()) {
        recordCount_ = 0;
        return std::nullopt;
    }
    recordCount_ = content->size();
    return content;
}

std::optional<Json> MLEventLogFile::readRecords() const {
    std::lock_guard lock(mutex_);
    return readUnlocked();
}

bool MLEventLogFile::modifyRecords(const std::function<bool(Json& records)>& change) {
    std::lock_guard lock(mutex_);
    Json records = readUnlocked().value_or(Json::array());
    if (!change(records))
        return false;
    const auto path = path_ ? path_() : std::nullopt;
    if (!path) {
        RVLogTagWarn(kRVLogTagMonitor, "Event log: no path for the log file");
        return false;
    }
    if (!ConfigWriter(*path, DataDirectoryRights::kFileMode, &link_).write(records))
        return false;
    recordCount_ = records.size();
    return true;
}

std::optional<std::size_t> MLEventLogFile::recordCount() const {
    std::lock_guard lock(mutex_);
    return recordCount_;
}

bool MLEventLogFile::removeRecordsWithPK(std::int64_t pk) {
    return modifyRecords([pk](Json& records) {
        if (records.empty())
            return false;
        Json kept = Json::array();
        for (auto& record : records) {
            if (MLLogItem::pkOfDictionary(record) != pk)
                kept.push_back(std::move(record));
        }
        records = std::move(kept);
        return true;
    });
}

} // namespace moorline
