#pragma once

#include <memory>

namespace sdbus {
class IConnection;
} // namespace sdbus

namespace moorline {

// A D-Bus connection that its owner's poll loop services: wait on fd() for events() up to
// timeoutMs(), then processPending(). The adapters that are PollSources answer with these.
class BusConnection {
public:
    explicit BusConnection(std::unique_ptr<sdbus::IConnection> connection);
    ~BusConnection();
    BusConnection(const BusConnection&) = delete;
    BusConnection& operator=(const BusConnection&) = delete;

    sdbus::IConnection& operator*() const { return *connection_; }
    sdbus::IConnection* operator->() const { return connection_.get(); }

    int fd() const;
    short events() const;
    int timeoutMs() const;
    // Handles every message that has arrived (handlers run here); a failure is logged and what
    // is left waits for the next call.
    void processPending();

private:
    std::unique_ptr<sdbus::IConnection> connection_;
};

} // namespace moorline
