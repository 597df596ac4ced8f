#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace moorline {

// One frame as a monitor sends it: type 1 carries an event record, type 2 the computer name.
struct LogHostFrame {
    std::uint8_t type = 0;
    std::string payload;
    bool operator==(const LogHostFrame&) const = default;
};

// Cuts the byte stream of one monitor connection into frames. Bytes arrive in pieces of any
// size; a frame is returned once all of it is there. The header is checked as soon as its five
// bytes are in (known type, checksum and its complement agree), so garbage is refused without
// waiting for a payload that may never come; the payload's sum is checked when it is complete.
// After a bad frame the stream cannot be resynchronised, and the reader stays failed. Between
// reads it keeps only the unfinished frame.
class LogHostFrameReader {
public:
    enum class Status { Frame, NeedMore, Bad };

    void append(std::string_view bytes);
    // Status::Frame fills frame; Status::Bad fills error (when given) with the reason.
    Status next(LogHostFrame& frame, std::string* error = nullptr);

    // Bytes received and not yet returned in a frame.
    std::size_t pendingBytes() const { return buffer_.size() - offset_; }

private:
    Status needMore();
    Status fail(std::string reason, std::string* error);

    std::string buffer_;
    std::size_t offset_ = 0;
    bool failed_ = false;
    std::string failure_;
};

} // namespace moorline
