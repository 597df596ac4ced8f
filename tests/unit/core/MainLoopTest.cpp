#include "monitor/core/MainLoop.h"
#include "platform/fake/FakeClock.h"
#include "platform/linux/SystemClock.h"

#include <gtest/gtest.h>

#include <thread>
#include <unistd.h>

namespace moorline {
namespace {

using namespace std::chrono_literals;
using Ms = std::chrono::milliseconds;

Ms since(const FakeClock& clock, Clock::TimePoint origin) {
    return std::chrono::duration_cast<Ms>(clock.now() - origin);
}

// A pipe the tests make readable; process() empties it and records what it saw.
class PipeSource : public PollSource {
public:
    PipeSource() {
        if (::pipe(fds_) != 0) {
            ADD_FAILURE() << "pipe";
        }
    }
    ~PipeSource() override {
        ::close(fds_[0]);
        ::close(fds_[1]);
    }
    int fd() const override { return fds_[0]; }
    short events() const override { return POLLIN; }
    int timeoutMs() const override { return -1; }
    void process() override {
        char buffer[64];
        [[maybe_unused]] auto n = ::read(fds_[0], buffer, sizeof buffer);
        if (onProcess) {
            onProcess();
        }
    }
    void signal() { [[maybe_unused]] auto n = ::write(fds_[1], "x", 1); }

    std::function<void()> onProcess;

private:
    int fds_[2] = {-1, -1};
};

class TimerSource : public PollSource {
public:
    int fd() const override { return -1; } // never ready: only its timeout wakes it
    short events() const override { return 0; }
    int timeoutMs() const override { return 250; }
    void process() override { ++processed; }
    int processed = 0;
};

TEST(MainLoopTest, TicksComeOnePeriodAfterThePreviousTicksWork) {
    struct Case {
        Ms work;
        Ms runFor;
        std::vector<Ms> expected;
    };
    const std::vector<Case> cases = {
        {0ms, 4000ms, {1000ms, 2000ms, 3000ms, 4000ms}},
        {300ms, 4000ms, {1000ms, 2300ms, 3600ms}},
        // A tick that overruns is not made up for by a burst of ticks.
        {2500ms, 6000ms, {1000ms, 4500ms}},
    };
    for (const auto& c : cases) {
        FakeClock clock;
        const auto origin = clock.now();
        MainLoop loop(clock);
        std::vector<Ms> ticks;
        loop.setTick([&] {
            ticks.push_back(since(clock, origin));
            clock.advance(c.work);
        });
        loop.runUntil(origin + c.runFor);
        EXPECT_EQ(ticks, c.expected) << "work " << c.work.count() << " ms";
    }
}

TEST(MainLoopTest, SourcesAreServicedBetweenTicksNeverInside) {
    FakeClock clock;
    const auto origin = clock.now();
    MainLoop loop(clock);
    PipeSource source;
    std::vector<std::string> events;
    bool inTick = false;
    loop.setTick([&] {
        inTick = true;
        events.push_back("tick@" + std::to_string(since(clock, origin).count()));
        // Becomes ready during the tick: must wait for the tick to end.
        source.signal();
        inTick = false;
    });
    source.onProcess = [&] {
        EXPECT_FALSE(inTick);
        events.push_back("source@" + std::to_string(since(clock, origin).count()));
    };
    loop.addSource(source);
    source.signal(); // ready before the first tick: serviced at once, time stands still

    loop.runUntil(origin + 2500ms);

    EXPECT_EQ(events, (std::vector<std::string>{"source@0", "tick@1000", "source@1000", "tick@2000",
                                                "source@2000"}));
}

TEST(MainLoopTest, SourceTimeoutsWakeTheLoopBetweenTicks) {
    FakeClock clock;
    MainLoop loop(clock);
    TimerSource timer;
    int ticks = 0;
    loop.setTick([&] { ++ticks; });
    loop.addSource(timer);
    loop.runUntil(clock.now() + 1s);
    EXPECT_EQ(timer.processed, 4); // 250, 500, 750, 1000 ms
    EXPECT_EQ(ticks, 1);

    loop.removeSource(timer);
    loop.runUntil(clock.now() + 1s);
    EXPECT_EQ(timer.processed, 4);
    EXPECT_EQ(ticks, 2);
}

TEST(MainLoopTest, TaskPostedFromAnotherThreadWakesTheLoopAndRunsOnIt) {
    // Real time with a long period: only the wake-up can end this test quickly.
    SystemClock clock;
    MainLoop loop(clock, 30s);
    bool ticked = false;
    loop.setTick([&] {
        ticked = true;
        loop.stop();
    });
    std::thread::id ranOn;
    std::thread poster([&] {
        loop.post([&] {
            ranOn = std::this_thread::get_id();
            loop.stop();
        });
    });
    const auto started = clock.now();
    loop.run();
    poster.join();

    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_FALSE(ticked);
    EXPECT_LT(clock.now() - started, 5s);
}

TEST(MainLoopTest, TasksPostedDuringATickRunBeforeTheNextTick) {
    FakeClock clock;
    const auto origin = clock.now();
    MainLoop loop(clock);
    std::vector<std::string> events;
    loop.setTick([&] {
        events.push_back("tick@" + std::to_string(since(clock, origin).count()));
        loop.post(
            [&] { events.push_back("task@" + std::to_string(since(clock, origin).count())); });
    });
    loop.runUntil(origin + 2s);
    EXPECT_EQ(events, (std::vector<std::string>{"tick@1000", "task@1000", "tick@2000"}));
}

} // namespace
} // namespace moorline
