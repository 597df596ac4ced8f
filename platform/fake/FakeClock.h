#pragma once

#include "platform/Clock.h"

#include <mutex>

namespace moorline {

// A virtual clock for tests and the simulator. Time stands still until advance() moves it or a
// wait lets it run to its deadline; a wait never sleeps. Descriptors that are ready at the
// moment of a wait are reported at once, without moving time.
class FakeClock : public Clock {
public:
    explicit FakeClock(WallTime wallStart = WallTime{} + std::chrono::hours(24 * 365 * 50));

    TimePoint now() const override;
    WallTime wallNow() const override;
    int waitUntil(std::span<pollfd> fds, TimePoint deadline) override;

    void advance(std::chrono::nanoseconds duration);
    // How many waits ran to their deadline (each one a sleep of the real clock).
    unsigned long sleeps() const;

private:
    mutable std::mutex mutex_;
    TimePoint now_{};
    WallTime wallStart_;
    unsigned long sleeps_ = 0;
};

} // namespace moorline
