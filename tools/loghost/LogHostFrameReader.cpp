#include "tools/loghost/LogHostFrameReader.h"

#include "monitor/eventlog/SocketData.h"

#include <cstdio>

namespace moorline {

void LogHostFrameReader::append(std::string_view bytes) {
    if (failed_)
        return;
    buffer_.append(bytes);
}

LogHostFrameReader::Status LogHostFrameReader::needMore() {
    // Only the unfinished frame is kept, in memory of about its size: a connection that waits
    // for the rest of a frame holds no more than that, however large the read that brought it.
    if (offset_ > 0) {
        buffer_.erase(0, offset_);
        offset_ = 0;
    }
    if (buffer_.capacity() > 2 * buffer_.size() + 256)
        buffer_.shrink_to_fit();
    return Status::NeedMore;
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
    const std::string_view available = std::string_view(buffer_).substr(offset_);
    if (available.size() < kSocketFrameHeaderSize)
        return needMore();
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
        return needMore();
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
