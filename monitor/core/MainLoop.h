#pragma once

#include "platform/Clock.h"
#include "platform/PollSource.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace moorline {

// The monitor's main thread: one poll loop that runs the tick one period after the previous
// tick's work ended, and between ticks services the registered poll sources (bus connections,
// sleep and wake, display events) and tasks posted from any thread. Nothing runs in the middle
// of a tick, and a late tick is not made up for: each due tick runs once.
class MainLoop {
public:
    using Task = std::function<void()>;

    explicit MainLoop(Clock& clock, std::chrono::nanoseconds period = std::chrono::seconds(1));
    ~MainLoop();
    MainLoop(const MainLoop&) = delete;
    MainLoop& operator=(const MainLoop&) = delete;

    void setTick(Task tick) { tick_ = std::move(tick); }
    // Runs at the end of every pass of the loop: after the tick when one was due, otherwise
    // after the handlers and posted tasks that woke the loop. For observers of the monitor's
    // state, which can change in either.
    void setAfterPass(Task afterPass) { afterPass_ = std::move(afterPass); }

    // Sources are not owned and must be removed before they go away.
    void addSource(PollSource& source);
    void removeSource(PollSource& source);

    // Runs task on the loop's thread before the next tick. Safe from any thread.
    void post(Task task);

    // Loops until stop(). The first tick comes one period after the loop first starts.
    void run();
    // Loops until the clock reaches limit, including a tick due exactly then, or until stop().
    void runUntil(Clock::TimePoint limit);
    // Ends run() or runUntil() after the handler or tick in progress. Safe from any thread.
    void stop();

    std::optional<Clock::TimePoint> nextTick() const { return nextTick_; }

private:
    void iterate(std::optional<Clock::TimePoint> limit);
    void runPostedTasks();
    void wake();

    Clock& clock_;
    std::chrono::nanoseconds period_;
    Task tick_;
    Task afterPass_;
    std::vector<PollSource*> sources_;
    int wakeFd_ = -1;
    std::mutex tasksMutex_;
    std::vector<Task> tasks_;
    std::optional<Clock::TimePoint> nextTick_;
    std::atomic<bool> stopRequested_{false};
};

} // namespace moorline
