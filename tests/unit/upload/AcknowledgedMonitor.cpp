#include "tests/unit/upload/AcknowledgedMonitor.h"

#include "common/Json.h"

namespace moorline::test {

void AcknowledgedMonitor::add(int first, int last) {
    for (int n = first; n <= last; ++n) {
        const std::string id = std::to_string(n) + "@2024/05/01-10:00:00.000";
        const Json record = {{"Type", "Device (non-storage)"},
                             {"Record_ID", id},
                             {"Distinct_ID", distinctId(n)},
                             {"Description", std::string(200, 'x')}};
        waiting_[id] = FrameClient::frame(record.dump(), 1);
    }
}

bool AcknowledgedMonitor::connect(std::uint16_t port) {
    disconnect();
    connection_ = std::make_unique<FrameClient>(port);
    if (!connection_->connected())
        return false;
    std::string stream = FrameClient::frame(name_, 2);
    for (const auto& [id, frame] : waiting_)
        stream += frame;
    return connection_->send(stream);
}

bool AcknowledgedMonitor::awaitAcknowledgements(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!waiting_.empty() && connection_) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            break;
        take(connection_->receive(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now)));
    }
    return waiting_.empty();
}

void AcknowledgedMonitor::take(const std::string& bytes) {
    partial_ += bytes;
    for (auto end = partial_.find('\n'); end != std::string::npos; end = partial_.find('\n')) {
        const std::string line = partial_.substr(0, end);
        partial_.erase(0, end + 1);
        if (line == "Ack=")
            announced_ = true;
        else if (line.starts_with("Ack="))
            waiting_.erase(line.substr(4));
    }
}

void AcknowledgedMonitor::disconnect() {
    connection_.reset();
    partial_.clear();
}

} // namespace moorline::test
