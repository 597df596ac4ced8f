/*
 * Reads the two standard clocks and turns an absolute deadline into the relative timeout that
 * ppoll takes.
 */
#include "platform/linux/SystemClock.h"

#include <cerrno>
#include <ctime>

namespace moorline {

Clock::TimePoint SystemClock::now() const {
    return std::chrono::steady_clock::now();
}

Clock::WallTime SystemClock::wallNow() const {
    return std::chrono::system_clock::now();
}

int SystemClock::waitUntil(std::span<pollfd> fds, TimePoint deadline) {
    using namespace std::chrono;
    const auto left = duration_cast<nanoseconds>(deadline - now());
    // A negative timeout makes ppoll fail with EINVAL, so a passed deadline becomes a poll that
    // returns at once.
    const auto wait = left.count() > 0 ? left : nanoseconds(0);
    timespec timeout{};
    timeout.tv_sec = static_cast<time_t>(duration_cast<seconds>(wait).count());
    // 2.5 s gives tv_sec 2 and tv_nsec 500000000.
    timeout.tv_nsec = static_cast<long>((wait - duration_cast<seconds>(wait)).count());
    const int ready = ::ppoll(fds.data(), fds.size(), &timeout, nullptr);
    if (ready < 0 && errno == EINTR) {
        return 0; // the caller looks at the clock again and decides
    }
    return ready;
}

} // namespace moorline
