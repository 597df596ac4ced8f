#pragma once

#include "tests/unit/upload/FrameClient.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace moorline::test {

// A monitor that speaks the acknowledgement extension: it removes a record only once the host
// acknowledged its "Record_ID" and sends again, on each new connection, what was not.
class AcknowledgedMonitor {
public:
    explicit AcknowledgedMonitor(std::string name) : name_(std::move(name)) {}

    // Adds the records numbered first to last, each "Record_ID" "<n>@2024/05/01-10:00:00.000"
    // and "Distinct_ID" "record-<n>".
    void add(int first, int last);
    // Connects and sends its name and every record not acknowledged yet; false when the
    // connection or a send failed.
    bool connect(std::uint16_t port);
    // Reads the host's lines until every record is acknowledged or the time is up; whether
    // none is left.
    bool awaitAcknowledgements(std::chrono::milliseconds limit);
    void disconnect();

    std::size_t waiting() const { return waiting_.size(); }
    // Whether the host announced that it acknowledges (the line "Ack=").
    bool announced() const { return announced_; }

    // The "Distinct_ID" of the records numbered first to last.
    static std::string distinctId(int number) { return "record-" + std::to_string(number); }

private:
    void take(const std::string& bytes);

    std::string name_;
    std::map<std::string, std::string> waiting_; // "Record_ID" and frame
    std::unique_ptr<FrameClient> connection_;
    std::string partial_;
    bool announced_ = false;
};

} // namespace moorline::test
