#include "menubar/rules/ClockTimer.h"

namespace moorline {

ClockTimer::ClockTimer(const Clock& clock, DeadlineChanged onDeadlineChanged)
    : clock_(clock), onDeadlineChanged_(std::move(onDeadlineChanged)) {}

void ClockTimer::setOnDeadlineChanged(DeadlineChanged onDeadlineChanged) {
    onDeadlineChanged_ = std::move(onDeadlineChanged);
    deadlineMayHaveChanged();
}

ClockTimer::Token ClockTimer::schedule(std::chrono::nanoseconds interval,
                                       std::function<void()> action) {
    const Token token = nextToken_++;
    timers_[token] = Timer{clock_.now() + interval, std::move(action)};
    deadlineMayHaveChanged();
    return token;
}

void ClockTimer::cancel(Token token) {
    if (timers_.erase(token))
        deadlineMayHaveChanged();
}

std::optional<Clock::TimePoint> ClockTimer::earliestDeadline() const {
    std::optional<Clock::TimePoint> earliest;
    for (const auto& [token, timer] : timers_)
        if (!earliest || timer.deadline < *earliest)
            earliest = timer.deadline;
    return earliest;
}

void ClockTimer::fireDue() {
    // One at a time: an action may schedule or cancel timers.
    for (;;) {
        const Clock::TimePoint now = clock_.now();
        auto due = timers_.end();
        for (auto it = timers_.begin(); it != timers_.end(); ++it)
            if (it->second.deadline <= now &&
                (due == timers_.end() || it->second.deadline < due->second.deadline))
                due = it;
        if (due == timers_.end())
            break;
        std::function<void()> action = std::move(due->second.action);
        timers_.erase(due);
        if (action)
            action();
    }
    deadlineMayHaveChanged();
}

void ClockTimer::deadlineMayHaveChanged() {
    if (onDeadlineChanged_)
        onDeadlineChanged_(earliestDeadline());
}

} // namespace moorline
