#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace moorline {

// What the log upload client's connection is doing, for the monitor's status, and the lines an
// administrator wants in the journal about it: the log host connected, a connection lost, the
// host unreachable. Attempts repeat every tick while the host cannot be reached; that is
// reported once, when the first attempt fails, and the state stays "unreachable" (with the time
// of that first failure) until an attempt succeeds or the host changes.
//
// Attempts start on the main thread and end on the socket thread: every member is safe to
// call from any thread.
class MLUploadStatus {
public:
    enum class State { Idle, Connecting, Connected, Unreachable };
    struct Snapshot {
        State state = State::Idle;
        std::string host; // of the last attempt
        std::uint16_t port = 0;
        std::optional<std::chrono::system_clock::time_point> unreachableSince;
        std::string error; // why the last attempt failed or the last connection ended
    };

    void connecting(const std::string& host, std::uint16_t port);
    void connected();
    void failed(const std::string& reason);
    // The connection ended: on an error (the host went away) or because the client closed it.
    void closed(const std::string* error);

    Snapshot snapshot() const;

private:
    mutable std::mutex mutex_;
    Snapshot snapshot_;
};

} // namespace moorline
