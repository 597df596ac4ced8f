#include "monitor/eventlog/MLEventLogFile.h"

#include "common/ConfigReader.h"
#include "common/ConfigWriter.h"
#include "common/DataDirectoryRights.h"
#include "common/MLPaths.h"
#include "common/RVLog.h"
#include "monitor/eventlog/EventLogRecordSet.h"
#include "monitor/eventlog/MLLogItem.h"

#include <algorithm>

namespace moorline {

namespace {

// Pieces of this size go to the file while it is written.
constexpr std::size_t kWriteChunk = 256 * 1024;

} // namespace

MLEventLogFile& MLEventLogFile::sharedInstance() {
    static MLEventLogFile file([] { return MLPaths::sharedInstance().logFile(); });
    return file;
}

void MLEventLogFile::keepUnlocked(const Json& element, std::string_view text) const {
    const std::int64_t pk = MLLogItem::pkOfDictionary(element);
    records_.push_back({SharedText(text), pk});
}

void MLEventLogFile::forgetUnlocked() const {
    records_.clear();
    records_.shrink_to_fit();
    loaded_ = false;
    isArray_ = false;
    stamp_.reset();
}

std::optional<std::string> MLEventLogFile::refreshUnlocked() const {
    auto path = path_ ? path_() : std::nullopt;
    if (!path) {
        forgetUnlocked();
        return std::nullopt;
    }
    const auto stamp = FileStamp::of(*path);
    if (loaded_ && *path == loadedPath_ && stamp == stamp_)
        return path;
    forgetUnlocked();
    isArray_ = ConfigReader(*path, &link_).readArrayElements([this](Json&& element) {
        keepUnlocked(element, element.dump());
    });
    if (!isArray_) {
        records_.clear();
    }
    loaded_ = true;
    loadedPath_ = *path;
    stamp_ = stamp;
    return path;
}

Json MLEventLogFile::recordsAsJsonUnlocked() const {
    Json records = Json::array();
    for (const auto& record : records_)
        records.push_back(Json::parse(*record.text));
    return records;
}

void MLEventLogFile::replaceUnlocked(const Json& records) const {
    records_.clear();
    for (const auto& element : records)
        keepUnlocked(element, element.dump());
}

bool MLEventLogFile::writeUnlocked(const std::string& path) {
    std::string error;
    std::string chunk;
    const auto produce = [&](const FileChunkWriter& write) {
        if (records_.empty())
            return write("[]\n");
        chunk = "[\n";
        for (std::size_t i = 0; i < records_.size(); ++i) {
            ConfigWriter::appendArrayElement(chunk, Json::parse(*records_[i].text));
            chunk += i + 1 < records_.size() ? ",\n" : "\n";
            if (chunk.size() >= kWriteChunk) {
                if (!write(chunk))
                    return false;
                chunk.clear();
            }
        }
        chunk += "]\n";
        return write(chunk);
    };
    const auto status = DataFile::write(path, produce, DataDirectoryRights::kFileMode, &error, &link_);
    if (status != DataFile::Status::Done) {
        if (status == DataFile::Status::Failed)
            RVLogTagWarn(kRVLogTagMonitor, "writeToFile fail: %s", error.c_str());
        forgetUnlocked();
        return false;
    }
    ++rewrites_;
    isArray_ = true;
    stamp_ = FileStamp::of(path);
    return true;
}

std::optional<Json> MLEventLogFile::readRecords() const {
    std::lock_guard lock(mutex_);
    if (!refreshUnlocked() || !isArray_)
        return std::nullopt;
    return recordsAsJsonUnlocked();
}

std::optional<std::size_t> MLEventLogFile::recordCount() const {
    std::lock_guard lock(mutex_);
    const auto path = path_ ? path_() : std::nullopt;
    if (!path)
        return std::nullopt;
    const auto stamp = FileStamp::of(*path);
    if (loaded_ && *path == loadedPath_ && stamp == stamp_)
        return records_.size();
    if (!counted_ || counted_->path != *path || counted_->stamp != stamp) {
        const auto records = ConfigReader(*path, &link_).countArrayElements();
        counted_ = Count{*path, stamp, records.value_or(0)};
    }
    return counted_->records;
}

bool MLEventLogFile::modifyRecords(const std::function<bool(Json& records)>& change) {
    std::lock_guard lock(mutex_);
    const auto path = refreshUnlocked();
    Json records = recordsAsJsonUnlocked();
    if (!change(records))
        return false;
    if (!path) {
        RVLogTagWarn(kRVLogTagMonitor, "Event log: no path for the log file");
        return false;
    }
    if (!records.is_array()) {
        RVLogTagWarn(kRVLogTagMonitor, "Event log: the records are not an array");
        return false;
    }
    try {
        replaceUnlocked(records);
    } catch (const Json::exception& e) {
        RVLogTagWarn(kRVLogTagMonitor, "NSJSONSerialization fail: %s", e.what());
        forgetUnlocked();
        return false;
    }
    return writeUnlocked(*path);
}

bool MLEventLogFile::appendRecords(
    const std::function<Json(const NumbersInUse& numbers, std::optional<std::int64_t> last)>&
        make) {
    std::lock_guard lock(mutex_);
    const auto path = refreshUnlocked();
    if (!path) {
        RVLogTagWarn(kRVLogTagMonitor, "Event log: no path for the log file");
        return false;
    }
    const auto last =
        records_.empty() ? std::nullopt : std::optional<std::int64_t>(records_.back().pk);
    NumbersInUse numbers;
    numbers.reserve(records_.size());
    for (const auto& record : records_)
        numbers.push_back(record.pk);
    std::sort(numbers.begin(), numbers.end());
    const Json added = make(numbers, last);
    // All of the batch or none of it: text that cannot be written fails it, as it failed the
    // whole file's write.
    std::vector<std::string> texts;
    try {
        for (const auto& element : added)
            texts.push_back(element.dump(-1, ' ', false, Json::error_handler_t::strict));
    } catch (const Json::exception& e) {
        RVLogTagWarn(kRVLogTagMonitor, "NSJSONSerialization fail: %s", e.what());
        return false;
    }
    for (std::size_t i = 0; i < texts.size(); ++i)
        keepUnlocked(added[i], texts[i]);
    return writeUnlocked(*path);
}

void MLEventLogFile::forEachRecord(const std::function<bool(const Text& text)>& visit) const {
    std::lock_guard lock(mutex_);
    if (!refreshUnlocked())
        return;
    for (const auto& record : records_) {
        if (!visit(record.text))
            return;
    }
}

bool MLEventLogFile::removeRecords(EventLogRecordSet& removed) {
    std::lock_guard lock(mutex_);
    const auto path = refreshUnlocked();
    if (!path || records_.empty() || removed.empty())
        return false;
    std::vector<Record> kept;
    kept.reserve(records_.size());
    for (auto& record : records_) {
        if (!removed.removeOne(*record.text))
            kept.push_back(std::move(record));
    }
    const bool changed = kept.size() != records_.size();
    records_ = std::move(kept);
    return changed && writeUnlocked(*path);
}

bool MLEventLogFile::removeRecordsWithPK(std::int64_t pk) {
    std::lock_guard lock(mutex_);
    const auto path = refreshUnlocked();
    if (!path || records_.empty())
        return false;
    std::erase_if(records_, [pk](const Record& record) { return record.pk == pk; });
    return writeUnlocked(*path);
}

std::size_t MLEventLogFile::rewrites() const {
    std::lock_guard lock(mutex_);
    return rewrites_;
}

} // namespace moorline
