/*
 * Runs the tick, poll sources and posted tasks on one thread around a single wait. Each pass waits
 * until the earliest of the next tick, the caller's limit and the sources' own timeouts, then runs
 * posted tasks, ready sources, a due tick and the after-pass hook, in that order. post() and
 * stop() reach the loop from other threads through the locked task list, the atomic flag and the
 * eventfd that ends the wait early.
 */
#include "monitor/core/MainLoop.h"

#include "common/RVLog.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/eventfd.h>
#include <unistd.h>

namespace moorline {

MainLoop::MainLoop(Clock& clock, std::chrono::nanoseconds period) : clock_(clock), period_(period) {
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0) {
        RVLogTagAlert(kRVLogTagMonitor, "Main loop cannot be woken by posted tasks: %s",
                      std::strerror(errno));
    }
}

MainLoop::~MainLoop() {
    if (wakeFd_ >= 0) {
        ::close(wakeFd_);
    }
}

void MainLoop::addSource(PollSource& source) {
    if (std::find(sources_.begin(), sources_.end(), &source) == sources_.end()) {
        sources_.push_back(&source);
    }
}

void MainLoop::removeSource(PollSource& source) {
    std::erase(sources_, &source);
}

void MainLoop::post(Task task) {
    {
        std::lock_guard lock(tasksMutex_);
        tasks_.push_back(std::move(task));
    }
    wake();
}

void MainLoop::wake() {
    if (wakeFd_ >= 0) {
        const std::uint64_t one = 1;
        // A full counter already means "wake up"; nothing else can go wrong here.
        [[maybe_unused]] auto written = ::write(wakeFd_, &one, sizeof one);
    }
}

void MainLoop::stop() {
    // The flag goes up before the wake-up, so the pass that wakes already sees it.
    stopRequested_ = true;
    wake();
}

void MainLoop::run() {
    stopRequested_ = false;
    while (!stopRequested_) {
        iterate(std::nullopt);
    }
}

void MainLoop::runUntil(Clock::TimePoint limit) {
    stopRequested_ = false;
    while (!stopRequested_) {
        iterate(limit);
        // A tick due at or before limit that has not run yet gets another pass before the loop
        // ends.
        if (clock_.now() >= limit && (!nextTick_ || *nextTick_ > limit)) {
            break;
        }
    }
}

void MainLoop::iterate(std::optional<Clock::TimePoint> limit) {
    const auto start = clock_.now();
    // Set on the first pass only; a later run() or runUntil() carries on with the same schedule.
    if (!nextTick_) {
        nextTick_ = start + period_;
    }

    // One poll entry for the wake-up counter, then one per source, each with its own deadline.
    const std::vector<PollSource*> sources = sources_;
    std::vector<pollfd> fds;
    std::vector<std::optional<Clock::TimePoint>> sourceDeadlines;
    fds.reserve(sources.size() + 1);
    fds.push_back(pollfd{wakeFd_, POLLIN, 0});
    auto deadline = *nextTick_;
    if (limit && *limit < deadline) {
        deadline = *limit;
    }
    for (PollSource* source : sources) {
        fds.push_back(pollfd{source->fd(), source->events(), 0});
        std::optional<Clock::TimePoint> own;
        if (const int ms = source->timeoutMs(); ms >= 0) {
            own = start + std::chrono::milliseconds(ms);
            deadline = std::min(deadline, *own);
        }
        sourceDeadlines.push_back(own);
    }

    const int ready = clock_.waitUntil(fds, deadline);
    if (ready < 0 && errno != EINTR) {
        RVLogTagWarn(kRVLogTagMonitor, "Main loop wait failed: %s", std::strerror(errno));
    }
    const auto now = clock_.now();

    if (ready > 0 && (fds[0].revents & POLLIN) != 0) {
        // Reading resets the counter, however many wake-ups it holds. It comes before the tasks
        // run, so a task posted meanwhile raises the counter again and the next wait returns at
        // once.
        std::uint64_t count = 0;
        [[maybe_unused]] auto drained = ::read(wakeFd_, &count, sizeof count);
    }
    runPostedTasks();

    for (size_t i = 0; i < sources.size() && !stopRequested_; ++i) {
        PollSource* source = sources[i];
        // Entry 0 is the wake-up counter, so source i is at i + 1.
        const bool signalled = ready > 0 && fds[i + 1].revents != 0;
        const bool timedOut = sourceDeadlines[i] && now >= *sourceDeadlines[i];
        // A handler may have removed a source that was still waiting its turn.
        const bool registered =
            std::find(sources_.begin(), sources_.end(), source) != sources_.end();
        if ((signalled || timedOut) && registered) {
            source->process();
        }
    }

    if (!stopRequested_ && clock_.now() >= *nextTick_) {
        if (tick_) {
            tick_();
        }
        // Counted from the end of the tick's work: with a one-second period, a tick that starts at
        // 5.0 s and ends at 7.3 s is followed by one at 8.3 s.
        nextTick_ = clock_.now() + period_;
    }
    if (afterPass_ && !stopRequested_) {
        afterPass_();
    }
}

void MainLoop::runPostedTasks() {
    std::vector<Task> tasks;
    {
        std::lock_guard lock(tasksMutex_);
        // The tasks run after the lock is released, so a task may itself call post(); what it
        // posts waits for the next pass.
        tasks.swap(tasks_);
    }
    for (auto& task : tasks) {
        task();
    }
}

} // namespace moorline
