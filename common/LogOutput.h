#pragma once

#include "common/JournalStream.h"

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace moorline {

// One output stream of the program's log lines (standard output or standard error). Each line
// goes out whole with a single write, so lines from different threads never interleave; when
// the stream is the journal, every line carries its priority prefix, so that
// "journalctl -p warning" shows the faults alone. The stream also keeps the last line written at
// warning priority or above, which the monitor's status shows.
class LogOutput {
public:
    struct Fault {
        std::string line;
        std::chrono::system_clock::time_point time;
    };

    // Whether it is the journal is decided once, when the stream is first used.
    static LogOutput& sharedInstance(); // standard output
    static LogOutput& errorOutput();    // standard error

    LogOutput(int fd, bool journal) : fd_(fd), journal_(journal) {}
    LogOutput(const LogOutput&) = delete;
    LogOutput& operator=(const LogOutput&) = delete;

    // Writes text and a newline.
    void writeLine(LogPriority priority, std::string_view text);
    bool journal() const { return journal_; }
    std::optional<Fault> lastFault() const;

private:
    const int fd_;
    const bool journal_;
    mutable std::mutex mutex_;
    std::optional<Fault> lastFault_;
};

} // namespace moorline
