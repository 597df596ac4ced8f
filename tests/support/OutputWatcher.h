#pragma once

#include <chrono>
#include <string>

namespace moorline::test {

// Reads a running child's output as it comes, so that a test can wait a bounded time for a
// text to appear. Each wait looks only at output after the previous match, so the same line
// printed twice is waited for twice.
class OutputWatcher {
public:
    enum class Result { Found, TimedOut, Ended };

    // alreadyRead: output read from fd before, searched like what comes next.
    explicit OutputWatcher(int fd, std::string alreadyRead = {})
        : fd_(fd), text_(std::move(alreadyRead)) {}

    Result waitFor(const std::string& text, std::chrono::milliseconds limit);
    bool found(const std::string& text, std::chrono::milliseconds limit) {
        return waitFor(text, limit) == Result::Found;
    }
    // Everything read so far.
    const std::string& text() const { return text_; }
    // The output from the end of the last match.
    std::string rest() const { return text_.substr(matchedUpTo_); }

private:
    int fd_;
    std::string text_;
    size_t matchedUpTo_ = 0;
};

} // namespace moorline::test
