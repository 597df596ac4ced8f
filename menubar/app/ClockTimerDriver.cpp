#include "menubar/app/ClockTimerDriver.h"

#include "menubar/rules/ClockTimer.h"

#include <algorithm>
#include <climits>

namespace moorline {

ClockTimerDriver::ClockTimerDriver(ClockTimer& timers) : timers_(timers) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::VeryCoarseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] { timers_.fireDue(); });
    timers_.setOnDeadlineChanged([this](std::optional<Clock::TimePoint> earliest) {
        if (!earliest) {
            timer_.stop();
            return;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            *earliest - timers_.clock().now());
        // Longer waits are cut into pieces; an early wake fires nothing and re-arms.
        timer_.start(int(std::clamp<long long>(left.count(), 0, INT_MAX)));
    });
}

ClockTimerDriver::~ClockTimerDriver() {
    timers_.setOnDeadlineChanged({});
}

} // namespace moorline
