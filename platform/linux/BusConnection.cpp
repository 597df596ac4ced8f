#include "platform/linux/BusConnection.h"

#include "common/RVLog.h"

#include <sdbus-c++/sdbus-c++.h>

namespace moorline {

BusConnection::BusConnection(std::unique_ptr<sdbus::IConnection> connection)
    : connection_(std::move(connection)) {}

BusConnection::~BusConnection() = default;

int BusConnection::fd() const {
    return connection_->getEventLoopPollData().fd;
}

short BusConnection::events() const {
    return connection_->getEventLoopPollData().events;
}

int BusConnection::timeoutMs() const {
    return connection_->getEventLoopPollData().getPollTimeout();
}

void BusConnection::processPending() {
    try {
        while (connection_->processPendingRequest()) {
        }
    } catch (const sdbus::Error& e) {
        RVLogTagWarn(kRVLogTagMonitor, "D-Bus processing failed: %s", e.what());
    }
}

} // namespace moorline
