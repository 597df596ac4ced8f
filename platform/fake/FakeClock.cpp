#include "platform/fake/FakeClock.h"

namespace moorline {

FakeClock::FakeClock(WallTime wallStart) : wallStart_(wallStart) {}

Clock::TimePoint FakeClock::now() const {
    std::lock_guard lock(mutex_);
    return now_;
}

Clock::WallTime FakeClock::wallNow() const {
    std::lock_guard lock(mutex_);
    return wallStart_ + std::chrono::duration_cast<WallTime::duration>(now_.time_since_epoch());
}

int FakeClock::waitUntil(std::span<pollfd> fds, TimePoint deadline) {
    const int ready = ::poll(fds.data(), fds.size(), 0);
    if (ready != 0) {
        return ready;
    }
    std::lock_guard lock(mutex_);
    if (deadline > now_) {
        now_ = deadline;
    }
    ++sleeps_;
    return 0;
}

void FakeClock::advance(std::chrono::nanoseconds duration) {
    std::lock_guard lock(mutex_);
    now_ += duration;
}

unsigned long FakeClock::sleeps() const {
    std::lock_guard lock(mutex_);
    return sleeps_;
}

} // namespace moorline
