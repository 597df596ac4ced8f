#include "common/LogOutput.h"

#include <unistd.h>

namespace moorline {

LogOutput& LogOutput::sharedInstance() {
    static LogOutput output(STDOUT_FILENO, JournalStream::isJournal(STDOUT_FILENO));
    return output;
}

LogOutput& LogOutput::errorOutput() {
    static LogOutput output(STDERR_FILENO, JournalStream::isJournal(STDERR_FILENO));
    return output;
}

void LogOutput::writeLine(LogPriority priority, std::string_view text) {
    std::string line = journal_ ? JournalStream::prefixed(priority, text) : std::string(text);
    line.push_back('\n');
    if (priority <= LogPriority::Warning) {
        std::lock_guard lock(mutex_);
        lastFault_ = Fault{std::string(text), std::chrono::system_clock::now()};
    }
    std::size_t done = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(fd_, line.data() + done, line.size() - done);
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
}

std::optional<LogOutput::Fault> LogOutput::lastFault() const {
    std::lock_guard lock(mutex_);
    return lastFault_;
}

} // namespace moorline
