#pragma once

#include "common/DataFile.h"
#include "common/FileStamp.h"
#include "common/Json.h"
#include "monitor/eventlog/SharedText.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace moorline {

class EventLogRecordSet;

// The event log file: a JSON array of record dictionaries, oldest first. Every access holds
// one lock, so that the recorder's appends and the upload client's removals, which run on
// different threads, never lose each other's update. The process's instance is shared by both.
// A symbolic link in the file's place is neither followed nor replaced: it reads as no records
// and cannot be written.
//
// The records are kept in memory while the process runs, each as its compact JSON text (much
// smaller than the parsed value, and its identity for EventLogRecordSet), and the file is read
// again only when its stamp shows that another program changed it. It is read one element at
// a time and written piece by piece, so a large backlog never stands in memory in any larger
// form. A failed write forgets the kept records: the next access reads the file as it is.
class MLEventLogFile {
public:
    using PathSource = std::function<std::optional<std::string>()>;
    // Record numbers ("PK") held by the file's elements, ascending, as often as they are held.
    using NumbersInUse = std::vector<std::int64_t>;

    explicit MLEventLogFile(PathSource path) : path_(std::move(path)) {}

    // Over logFile of MLPaths::sharedInstance(), asked anew on every access.
    static MLEventLogFile& sharedInstance();

    // The records in the file; none when the file is missing, unreadable or not an array.
    std::optional<Json> readRecords() const;

    // The number of records in the file; none without a path. Taken from the records kept in
    // memory; before they are read, or after another program changed the file, counted by a
    // scan of the file's structure that keeps nothing (the start of a monitor with a large
    // backlog does not parse it to show its size).
    std::optional<std::size_t> recordCount() const;

    // Read-modify-write under the lock. change receives the records (an empty array when the
    // file is missing, unreadable or not an array) and returns whether to write them back.
    // Returns whether the file was written.
    bool modifyRecords(const std::function<bool(Json& records)>& change);

    // Appends the elements make returns; make receives the numbers in use and the number of
    // the last element (none when the file holds none). Returns whether the file was written.
    bool appendRecords(const std::function<Json(const NumbersInUse& numbers,
                                                std::optional<std::int64_t> last)>& make);

    // A record's compact text, shared with whoever keeps it beyond the visit.
    using Text = SharedText;

    // Calls visit with each record's compact text, oldest first, until it returns false. The
    // lock is held meanwhile: visit must not come back to this object.
    void forEachRecord(const std::function<bool(const Text& text)>& visit) const;

    // Takes one element out of the file for each key that removed holds (see
    // EventLogRecordSet), in one rewrite; the keys found leave removed. Returns whether the
    // file was written.
    bool removeRecords(EventLogRecordSet& removed);

    // Removes every record whose "PK" is pk, when the file holds records. Returns whether the
    // file was written.
    bool removeRecordsWithPK(std::int64_t pk);

    // Whole-file rewrites since this object was made (for tests and benchmarks).
    std::size_t rewrites() const;

private:
    struct Record {
        Text text; // compact JSON
        std::int64_t pk = 0;
    };

    // The path, with the kept records brought up to date with the file; none without a path.
    std::optional<std::string> refreshUnlocked() const;
    void keepUnlocked(const Json& element, std::string_view text) const;
    void forgetUnlocked() const;
    Json recordsAsJsonUnlocked() const;
    void replaceUnlocked(const Json& records) const;
    bool writeUnlocked(const std::string& path);

    PathSource path_;
    mutable std::mutex mutex_;
    // A link in the file's place is reported once, not on every tick that meets it.
    mutable DataFile::LinkNotice link_;
    mutable std::vector<Record> records_;
    mutable bool loaded_ = false;
    mutable bool isArray_ = false; // the file held an array when last read or written
    mutable std::string loadedPath_;
    mutable std::optional<FileStamp> stamp_;
    // The last count taken by a scan, and the file it was taken of.
    struct Count {
        std::string path;
        std::optional<FileStamp> stamp;
        std::size_t records = 0;
    };
    mutable std::optional<Count> counted_;
    std::size_t rewrites_ = 0;
};

} // namespace moorline
