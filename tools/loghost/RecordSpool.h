#pragma once

#include "common/FileDescriptor.h"
#include "tools/loghost/LogHost.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace moorline {

// Received records kept on disk until the database has them: the log host writes here what
// it cannot store now, and acknowledges it once it is here.
//
// The spool is a directory of segment files, "spool-<number>.records", appended to in order.
// Each append is written and synced (fdatasync) before it returns, so what append() accepted
// survives a kill or a power cut. A segment is handed out whole to be stored and removed once
// the database has it all; a segment found at start (the host stopped or died with it) is
// handed out like the others. An entry cut short by a crash in the middle of an append is the
// file's end: it was never acknowledged, and what follows it is not read.
//
// Thread-safe: several writer threads append and take segments side by side.
class RecordSpool {
public:
    struct Segment {
        std::uint64_t number = 0;
        std::vector<LogHostRecord> records;
        std::string damage; // what was found cut short at the file's end, if anything
    };

    // Opens (creating it when missing) the directory; none with the reason in error.
    // limitBytes bounds the spool's size on disk: beyond it append() takes nothing more.
    static std::unique_ptr<RecordSpool> open(const std::string& directory, std::uint64_t limitBytes,
                                             std::string* error);

    // Writes and syncs the records; false (nothing counted as kept, the reason in error) when
    // the disk refused them or the spool is full.
    bool append(std::span<const LogHostRecord> records, std::string* error);
    // The oldest segment not handed out yet (the one being appended to is closed for it);
    // none when the spool holds nothing more.
    std::optional<Segment> take(std::string* error);
    // The segment's records are stored: its file goes.
    void remove(std::uint64_t number);
    // The segment could not be stored: it is handed out again later.
    void giveBack(std::uint64_t number);
    // Whether a segment waits to be taken.
    bool hasWaiting() const;
    std::uint64_t bytes() const;

    // One record as a spool entry, and back; the parsing reads from the front of bytes and
    // returns none when they hold no whole, intact entry.
    static std::string entry(const LogHostRecord& record);
    static std::optional<LogHostRecord> parseEntry(std::string_view& bytes);

private:
    RecordSpool(std::string directory, std::uint64_t limitBytes);
    std::string pathOf(std::uint64_t number) const;
    bool syncDirectory(std::string* error) const;

    const std::string directory_;
    const std::uint64_t limitBytes_;
    mutable std::mutex mutex_;
    std::deque<std::uint64_t> waiting_;            // closed segments, oldest first
    std::map<std::uint64_t, std::uint64_t> sizes_; // bytes of each segment on disk
    FileDescriptor current_;                       // the segment appended to
    std::uint64_t currentNumber_ = 0;
    std::uint64_t currentBytes_ = 0;
    std::uint64_t nextNumber_ = 1;
    std::uint64_t totalBytes_ = 0;
};

} // namespace moorline
