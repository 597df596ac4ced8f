#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace moorline::test {

// A monitor's connection to a log host on loopback, played by the test byte by byte.
class FrameClient {
public:
    explicit FrameClient(std::uint16_t port);
    ~FrameClient();
    FrameClient(const FrameClient&) = delete;
    FrameClient& operator=(const FrameClient&) = delete;

    bool connected() const { return connected_; }
    // Sends all bytes (blocking); false when the connection refused them.
    bool send(const std::string& bytes);
    bool sendFrame(const std::string& payload, unsigned type);
    // Sends what the socket takes without waiting; the number of bytes taken.
    std::size_t sendWithoutWaiting(const std::string& bytes);
    // Whether the host closed the connection (end of stream or reset).
    bool closedByHost();
    // The same, waiting at most limit; what the host sends meanwhile is read and dropped.
    bool closedByHostWithin(std::chrono::milliseconds limit);
    // What the host sent, once something came within the time: empty when nothing did or the
    // connection ended.
    std::string receive(std::chrono::milliseconds limit);
    // Bytes sent that the host's TCP has not acknowledged yet.
    std::size_t unacknowledgedBytes() const;
    // Sends nothing more; the host reads to the end of the stream.
    void close();

    // The frame of a payload, as bytes.
    static std::string frame(const std::string& payload, unsigned type);

private:
    int fd_ = -1;
    bool connected_ = false;
};

} // namespace moorline::test
