#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace sdbus {
class IConnection;
} // namespace sdbus

namespace moorline {

// A D-Bus connection that its owner's poll loop services: wait on fd() for events() up to
// timeoutMs(), then processPending(). The adapters that are PollSources answer with these.
//
// The bus may go away (dbus-daemon restarted, the desktop session ended). The connection then
// reports no descriptor, releases what its owner built on it (detach) and, when it was made
// with a connector, connects again with a growing delay (a quarter of a second up to eight
// seconds) from processPending(), rebuilding the owner's objects, matches and names (attach).
// Meanwhile every use of the connection throws sdbus::Error, which the owners already catch.
class BusConnection {
public:
    using Connector = std::function<std::unique_ptr<sdbus::IConnection>()>;
    struct Hooks {
        // Builds the owner's proxies, objects, matches and names on a fresh connection; may
        // throw sdbus::Error, which counts as a failed attempt.
        std::function<void()> attach;
        // Releases them before the connection is dropped.
        std::function<void()> detach;
    };

    // Connects now (throws sdbus::Error as connector does); after a loss, connects again with
    // connector.
    explicit BusConnection(Connector connector);
    // A connection that is not made again once lost (the session bus of a desktop session).
    explicit BusConnection(std::unique_ptr<sdbus::IConnection> connection);
    ~BusConnection();
    BusConnection(const BusConnection&) = delete;
    BusConnection& operator=(const BusConnection&) = delete;

    // Runs hooks.attach on the connection now (letting its sdbus::Error through) and keeps
    // both hooks for later connections.
    void attach(Hooks hooks);
    // Called when the connection has been lost, before it is released (false: drop what was
    // built on it), and after it is back and attached (true).
    void setPresenceHandler(std::function<void(bool connected)> handler) {
        presence_ = std::move(handler);
    }

    bool connected() const { return connection_ && !lost_; }
    // The connection; throws sdbus::Error while there is none.
    sdbus::IConnection& operator*() const;
    sdbus::IConnection* operator->() const { return &**this; }

    // -1 while there is no connection, which a poll ignores.
    int fd() const;
    short events() const;
    // Until the next attempt to connect while there is no connection (none when no attempt
    // is made).
    int timeoutMs() const;
    // Handles every message that has arrived (handlers run here); a failure is logged and what
    // is left waits for the next call. Notices a lost bus, and connects again when due.
    void processPending();

private:
    using Clock = std::chrono::steady_clock;

    void drop();
    void reconnect();
    // A poll-data accessor failed: the bus is gone; processPending() drops the connection.
    void markLost() const;

    Connector connector_;
    std::unique_ptr<sdbus::IConnection> connection_;
    Hooks hooks_;
    std::function<void(bool)> presence_;
    mutable bool lost_ = false;
    Clock::time_point nextAttempt_{};
    std::chrono::milliseconds delay_{0};
};

} // namespace moorline
