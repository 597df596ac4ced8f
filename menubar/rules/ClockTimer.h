#pragma once

#include "platform/Clock.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>

namespace moorline {

// One-shot timers measured on a Clock. The owner of the event loop drives them: it learns of
// every change of the earliest deadline (to arm one wake-up of its loop) and calls fireDue()
// when that comes. With a virtual clock a test advances the clock and calls fireDue(), so no
// test waits for days.
class ClockTimer {
public:
    using Token = std::uint64_t;
    using DeadlineChanged = std::function<void(std::optional<Clock::TimePoint> earliest)>;

    explicit ClockTimer(const Clock& clock, DeadlineChanged onDeadlineChanged = {});

    const Clock& clock() const { return clock_; }
    void setOnDeadlineChanged(DeadlineChanged onDeadlineChanged);

    // Runs action once, interval after now. A token that cancels it.
    Token schedule(std::chrono::nanoseconds interval, std::function<void()> action);
    // Forgets a timer that has not fired; nothing for one that has fired or is unknown.
    void cancel(Token token);
    bool isScheduled(Token token) const { return timers_.count(token) != 0; }
    std::optional<Clock::TimePoint> earliestDeadline() const;

    // Fires every timer whose deadline has come, earliest first.
    void fireDue();

private:
    struct Timer {
        Clock::TimePoint deadline;
        std::function<void()> action;
    };
    void deadlineMayHaveChanged();

    const Clock& clock_;
    DeadlineChanged onDeadlineChanged_;
    std::map<Token, Timer> timers_;
    Token nextToken_ = 1;
};

} // namespace moorline
