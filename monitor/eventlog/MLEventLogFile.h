#pragma once

#include "common/DataFile.h"
#include "common/Json.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace moorline {

// The event log file: a JSON array of record dictionaries, oldest first. Every access holds
// one lock, so that the recorder's appends and the upload client's removals, which run on
// different threads, never lose each other's update. The process's instance is shared by both.
// A symbolic link in the file's place is neither followed nor replaced: it reads as no records
// and cannot be written.
class MLEventLogFile {
public:
    using PathSource = std::function<std::optional<std::string>()>;

    explicit MLEventLogFile(PathSource path) : path_(std::move(path)) {}

    // Over logFile of MLPaths::sharedInstance(), asked anew on every access.
    static MLEventLogFile& sharedInstance();

    // The records in the file; none when the file is missing, unreadable or not an array.
    std::optional<Json> readRecords() const;

    // The number of records in the file as this object last read or wrote it (no file access);
    // none before its first access.
    std::optional<std::size_t> recordCount() const;

    // Read-modify-write under the lock. change receives the records (an empty array when the
    // file is missing, unreadable or not an array) and returns whether to write them back.
    // Returns whether the file was written.
    bool modifyRecords(const std::function<bool(Json& records)>& change);

    // Removes every record whose "PK" is pk, when the file holds records. Returns whether the
    // file was written.
    bool removeRecordsWithPK(std::int64_t pk);

private:
    std::optional<Json> readUnlocked() const;

    PathSource path_;
    mutable std::mutex mutex_;
    // A link in the file's place is reported once, not on every tick that meets it.
    mutable DataFile::LinkNotice link_;
    mutable std::optional<std::size_t> recordCount_;
};

} // namespace moorline
