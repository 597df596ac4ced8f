#include "tools/loghost/LogHostFrameReader.h"

#include "monitor/eventlog/SocketData.h"

#include <cstdio>

namespace moorline {

void LogHostFrameReader::append(std::string_view bytes) {
    if (failed_)
        return;
    // Drop what earlier frames used before the buffer grows again.
    if (offset_ > 0 && offset_ >= buffer_.size() / 2) {
        buffer_.erase(0, offset_);
        offset_ = 0;
    }
    buffer_.append(bytes);
}

LogHostFrameReader::Status LogHostFrameReader::fail(std::string reason, std::string* error) {
    failed_ = true;
    failure_ = std::move(reason);
    buffer_.clear();
    offset_ = 0;
    if (error)
        *error = failure_;
    return Status::Bad;
}

LogHostFrameReader::Status LogHostFrameReader::next(LogHostFrame& frame, std::string* error) {
    if (failed_) {
        if (error)
            *error = failure_;
        return Status::Bad;
    }
    if (offset_ == buffer_.size() && offset_ > 0) {
        // Everything is used: a connection that waits for its next frame keeps no memory.
        offset_ = 0;
        std::string().swap(buffer_);
    }
    const std::string_view available = std::string_view(buffer_).substr(offset_);
    if (available.size() < kSocketFrameHeaderSize)
        return Status::NeedMore;
    const auto byte = [&available](std::size_t i) {
        return static_cast<std::uint8_t>(available[i]);
    };
    const std::uint8_t type = byte(0);
    if (type != kSocketFrameTypeEventRecord && type != kSocketFrameTypeComputerName)
        return fail("unknown frame type " + std::to_string(type), error);
    const std::uint8_t sum = byte(3);
    if (static_cast<std::uint8_t>(sum ^ 0xFF) != byte(4)) {
        char text[80];
        std::snprintf(text, sizeof text, "checksum 0x%02X and its complement 0x%02X disagree", sum,
                      byte(4));
        return fail(text, error);
    }
    const std::size_t length = (std::size_t{byte(1)} << 8) | byte(2);
    if (available.size() < kSocketFrameHeaderSize + length)
        return Status::NeedMore;
    const std::string_view payload = available.substr(kSocketFrameHeaderSize, length);
    if (socketDataChecksum(payload) != sum) {
        char text[80];
        std::snprintf(text, sizeof text, "payload of %zu bytes sums to 0x%02X, header says 0x%02X",
                      length, socketDataChecksum(payload), sum);
        return fail(text, error);
    }
    frame.type = type;
    frame.payload.assign(payload);
    offset_ += kSocketFrameHeaderSize + length;
    return Status::Frame;
}

} // namespace moorline
