#pragma once

#include <QTimer>

namespace moorline {

class ClockTimer;

// Wakes the Qt event loop when the earliest timer of a ClockTimer is due and fires it.
class ClockTimerDriver {
public:
    explicit ClockTimerDriver(ClockTimer& timers);
    ~ClockTimerDriver();
    ClockTimerDriver(const ClockTimerDriver&) = delete;
    ClockTimerDriver& operator=(const ClockTimerDriver&) = delete;

private:
    ClockTimer& timers_;
    QTimer timer_;
};

} // namespace moorline
