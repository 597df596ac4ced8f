#pragma once

#include "platform/Clock.h"

namespace moorline {

// The real clocks: CLOCK_MONOTONIC for scheduling, the system clock for time stamps; waits with
// ppoll(2).
class SystemClock : public Clock {
public:
    TimePoint now() const override;
    WallTime wallNow() const override;
    int waitUntil(std::span<pollfd> fds, TimePoint deadline) override;
};

} // namespace moorline
