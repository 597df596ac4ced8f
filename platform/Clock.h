#pragma once

#include <chrono>
#include <poll.h>
#include <span>

namespace moorline {

// Time for the monitor: a monotonic clock for scheduling, the wall clock for time stamps, and
// the one place where the main thread waits. Waiting belongs to the clock so that a virtual
// clock can let time pass without sleeping.
class Clock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    using WallTime = std::chrono::system_clock::time_point;

    virtual ~Clock() = default;

    virtual TimePoint now() const = 0;
    virtual WallTime wallNow() const = 0;

    // Waits until one of fds reports an event or the monotonic clock reaches deadline,
    // whichever comes first. Returns the number of fds with events (revents filled in), 0 when
    // the deadline came first or the wait was interrupted, -1 on error.
    virtual int waitUntil(std::span<pollfd> fds, TimePoint deadline) = 0;
};

} // namespace moorline
