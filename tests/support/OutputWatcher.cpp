/*
 * Waits for a text in a descriptor's output by alternating between searching what has been read
 * and polling for more.
 */
#include "tests/support/OutputWatcher.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace moorline::test {

OutputWatcher::Result OutputWatcher::waitFor(const std::string& text,
                                             std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // Searched before the time is checked, so text already read is found even with a limit of
        // zero. Starting at the last match rather than at the last read also finds a text split
        // over two reads.
        if (const size_t at = text_.find(text, matchedUpTo_); at != std::string::npos) {
            matchedUpTo_ = at + text.size();
            return Result::Found;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return Result::TimedOut;
        pollfd p{fd_, POLLIN, 0};
        const int rc = ::poll(&p, 1, static_cast<int>(left.count()));
        if (rc <= 0)
            continue; // timed out (checked above) or interrupted
        char buffer[4096];
        // After a successful poll this returns what is there, without waiting for a full buffer.
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return Result::Ended;
        text_.append(buffer, static_cast<size_t>(n));
    }
}

} // namespace moorline::test
