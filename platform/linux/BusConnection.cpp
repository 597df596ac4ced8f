#include "platform/linux/BusConnection.h"

#include "common/RVLog.h"

#include <sdbus-c++/sdbus-c++.h>

#include <algorithm>

namespace moorline {

namespace {

constexpr std::chrono::milliseconds kFirstDelay{250};
constexpr std::chrono::milliseconds kLongestDelay{8000};

} // namespace

BusConnection::BusConnection(Connector connector)
    : connector_(std::move(connector)), connection_(connector_()) {}

BusConnection::BusConnection(std::unique_ptr<sdbus::IConnection> connection)
    : connection_(std::move(connection)) {}

BusConnection::~BusConnection() = default;

void BusConnection::attach(Hooks hooks) {
    hooks_ = std::move(hooks);
    if (hooks_.attach)
        hooks_.attach();
}

sdbus::IConnection& BusConnection::operator*() const {
    if (!connection_)
        throw sdbus::Error("org.freedesktop.DBus.Error.Disconnected", "not connected to the bus");
    return *connection_;
}

void BusConnection::markLost() const {
    lost_ = true;
}

int BusConnection::fd() const {
    if (!connected())
        return -1;
    try {
        return connection_->getEventLoopPollData().fd;
    } catch (const sdbus::Error&) {
        markLost();
        return -1;
    }
}

short BusConnection::events() const {
    if (!connected())
        return 0;
    try {
        return connection_->getEventLoopPollData().events;
    } catch (const sdbus::Error&) {
        markLost();
        return 0;
    }
}

int BusConnection::timeoutMs() const {
    if (lost_)
        return 0; // processPending() drops it at once
    if (!connection_) {
        if (!connector_)
            return -1;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(nextAttempt_ - Clock::now());
        return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
    }
    try {
        return connection_->getEventLoopPollData().getPollTimeout();
    } catch (const sdbus::Error&) {
        markLost();
        return 0;
    }
}

void BusConnection::processPending() {
    if (!connection_) {
        if (connector_ && Clock::now() >= nextAttempt_)
            reconnect();
        return;
    }
    if (!lost_) {
        try {
            while (connection_->processPendingRequest()) {
            }
        } catch (const sdbus::Error& e) {
            // A connection whose bus has gone fails here and has no poll data either.
            try {
                (void)connection_->getEventLoopPollData();
                RVLogTagWarn(kRVLogTagMonitor, "D-Bus processing failed: %s", e.what());
            } catch (const sdbus::Error&) {
                markLost();
            }
        }
    }
    if (lost_)
        drop();
}

void BusConnection::drop() {
    RVLogTagDebug(kRVLogTagMonitor, "D-Bus connection lost");
    // What others built on the connection goes first, then the owner's, then the connection.
    if (presence_)
        presence_(false);
    if (hooks_.detach)
        hooks_.detach();
    connection_.reset();
    lost_ = false;
    delay_ = kFirstDelay;
    nextAttempt_ = Clock::now() + delay_;
}

void BusConnection::reconnect() {
    try {
        connection_ = connector_();
        if (hooks_.attach)
            hooks_.attach();
    } catch (const sdbus::Error& e) {
        if (connection_) {
            if (hooks_.detach)
                hooks_.detach();
            connection_.reset();
        }
        delay_ = std::min(delay_ * 2, kLongestDelay);
        nextAttempt_ = Clock::now() + delay_;
        RVLogTagDebug(kRVLogTagMonitor, "D-Bus connection not made again (next try in %lld ms): %s",
                      static_cast<long long>(delay_.count()), e.what());
        return;
    }
    RVLogTagDebug(kRVLogTagMonitor, "D-Bus connection made again");
    if (presence_)
        presence_(true);
}

} // namespace moorline
