#include "monitor/core/MLProcess.h"
#include "common/ConfigWriter.h"
#include "common/MLConfigurationManager.h"
#include "common/MLPaths.h"
#include "common/NotificationCenter.h"
#include "common/NotificationNames.h"
#include "common/SettingsKeys.h"
#include "monitor/core/MLUSBDetector.h"
#include "monitor/core/MLUserManager.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeConsoleUsers.h"
#include "platform/fake/FakeDistributedNotificationCenter.h"
#include "platform/fake/FakeServiceManager.h"
#include "platform/fake/FakeStandardDirectories.h"
#include "tests/support/TempDir.h"
#include "tests/unit/core/CoreFakes.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>

namespace moorline {
namespace {

using namespace std::chrono_literals;

// A controller stand-in: observers attached at creation, detached at destruction.
class FakeComponent : public MonitorComponent {
public:
    explicit FakeComponent(NotificationCenter& center) : center_(center) {}
    ~FakeComponent() override {
        for (auto token : tokens_) {
            center_.removeObserver(token);
        }
    }
    void observe(const char* name, std::function<void(const Notification&)> handler) {
        tokens_.push_back(center_.addObserver(name, std::move(handler)));
    }

private:
    NotificationCenter& center_;
    std::vector<NotificationCenter::Token> tokens_;
};

// The monitor with fakes around it. The dock session stand-in counts refreshes without a dock
// session, as the real session controller does; `docked` says whether a session exists.
class MLProcessTest : public ::testing::Test {
protected:
    struct Post {
        std::string observer;
        std::uint32_t object;
        int tick;
    };

    MLProcessTest() {
        setSetting(kUserDefaultsKeyIsAppLaunched, true);
        setSetting(kAutoUploadLog, false);
    }

    MLProcess::Factories factories() {
        MLProcess::Factories f;
        f.busProbeController = [this] {
            steps.push_back("busProbeController");
            settingsReloadedBeforeControllers = settings.configuration().is_object();
            auto dock = std::make_unique<FakeComponent>(center);
            // The network interface controller belongs to the session controller and comes first.
            dock->observe(kMLNotificationNameRefreshing, record("network"));
            dock->observe(kMLNotificationNameRefreshing, [this](const Notification& note) {
                record("dock")(note);
                if (dockedFromTick && tickNow() >= *dockedFromTick) {
                    docked = true;
                }
                if (!docked) {
                    detector.setPollingCount(detector.pollingCount() + 1);
                }
                detector.setDockSession(docked);
            });
            return dock;
        };
        f.peripheralController = [this] {
            steps.push_back("peripheralController");
            auto peripherals = std::make_unique<FakeComponent>(center);
            peripherals->observe(kMLNotificationNameRefreshing, record("peripherals"));
            return peripherals;
        };
        f.startLogRecorder = [this] {
            steps.push_back("logRecorder");
            recorder.observe(kMLNotificationNameWriteLog, [this](const Notification& note) {
                record("recorder")(note);
                userKnownWhenRecorderWrites.push_back(users.userName().has_value());
            });
        };
        f.socketManager = [this] {
            steps.push_back("socketManager");
            exitObserverBeforeSocket = distributed.observerCount();
            usbListenersBeforeSocket = usb.listenerCount();
            auto socket = std::make_unique<FakeComponent>(center);
            socket->observe(kMLNotificationNameSocket, record("socket"));
            return socket;
        };
        return f;
    }

    std::function<void(const Notification&)> record(std::string observer) {
        return [this, observer](const Notification& note) {
            const auto* number = std::get_if<std::uint32_t>(&note.object);
            ASSERT_NE(number, nullptr) << observer;
            posts.push_back(Post{observer, *number, tickNow()});
        };
    }

    int tickNow() const { return static_cast<int>((clock.now() - origin) / 1s); }

    void setSetting(const char* key, bool value) {
        // As another program does it: into the file, which the monitor reloads every tick.
        auto current = settingsInTheFile();
        current[key] = value;
        ConfigWriter(*paths.configurationFile()).writeAsPlist(current);
    }
    Json settingsInTheFile() {
        MLConfigurationManager other(paths, MLConfigurationManager::Variant::Full);
        other.reload();
        return other.configuration();
    }

    // The ticks (by number) in which the session controller was refreshed.
    std::vector<int> pollingTicks() const {
        std::vector<int> ticks;
        for (const auto& p : posts) {
            if (p.observer == "dock") {
                ticks.push_back(p.tick);
            }
        }
        return ticks;
    }

    void runTo(int seconds) { process.mainLoop().runUntil(origin + std::chrono::seconds(seconds)); }

    static std::vector<int> range(int first, int last) {
        std::vector<int> out;
        for (int i = first; i <= last; ++i) {
            out.push_back(i);
        }
        return out;
    }

    test::TempDir root;
    FakeStandardDirectories directories{root.path()};
    MLPaths paths{directories};
    MLConfigurationManager settings{paths, MLConfigurationManager::Variant::Full};
    NotificationCenter center;
    FakeDistributedNotificationCenter distributed;
    FakeServiceManager services;
    test::FakeUsbHost usb;
    MLUSBDetector detector;
    FakeConsoleUsers who{std::string("alice    console  Dec 15 04:14\n")};
    MLUserManager users{center, &who};
    FakeClock clock;
    Clock::TimePoint origin = clock.now();
    FakeComponent recorder{center};

    bool docked = false;
    std::optional<int> dockedFromTick; // a session starts in the refresh of this tick
    std::vector<std::string> steps;
    std::vector<Post> posts;
    std::vector<bool> userKnownWhenRecorderWrites;
    bool settingsReloadedBeforeControllers = false;
    size_t exitObserverBeforeSocket = 99;
    size_t usbListenersBeforeSocket = 99;

    MLProcess process{MLProcess::Environment{settings, paths, center, distributed, services, usb,
                                             detector, users, clock},
                      factories()};
};

TEST_F(MLProcessTest, StartUpCreatesEverythingInOrderAndArmsTheWatcherLast) {
    detector.setPollingCount(5);
    process.start();

    EXPECT_TRUE(settingsReloadedBeforeControllers);
    EXPECT_EQ(steps, (std::vector<std::string>{"busProbeController", "peripheralController",
                                               "logRecorder", "socketManager"}));
    EXPECT_NE(process.busProbeController(), nullptr);
    EXPECT_NE(process.peripheralController(), nullptr);
    EXPECT_NE(process.socketManager(), nullptr);
    EXPECT_TRUE(users.isScheduledDetect());
    EXPECT_EQ(exitObserverBeforeSocket, 0u);
    EXPECT_EQ(distributed.observerCount(), 1u);
    EXPECT_EQ(usbListenersBeforeSocket, 0u);
    EXPECT_EQ(usb.listenerCount(), 1u);
    EXPECT_EQ(detector.pollingCount(), 0u);
    EXPECT_TRUE(process.keepDoing());
}

TEST_F(MLProcessTest, PollsSixTicksAfterStartAndAfterEachArrivalThenIdles) {
    process.start();
    runTo(10);
    EXPECT_EQ(pollingTicks(), range(1, 6));
    EXPECT_FALSE(process.keepDoing());
    // Idle ticks start nothing: `who` ran once per polling tick, the bus was never listed here.
    EXPECT_EQ(who.calls(), 6);
    EXPECT_EQ(usb.deviceQueries, 0);

    // An arrival while idle: the next tick still idles, the one after polls, six in all.
    clock.advance(500ms);
    usb.arrive();
    runTo(20);
    EXPECT_EQ(pollingTicks(), [] {
        auto ticks = range(1, 6);
        for (int t : range(12, 17)) {
            ticks.push_back(t);
        }
        return ticks;
    }());
}

TEST_F(MLProcessTest, PollsForAsLongAsTheDockSessionLastsAndSixTicksAfter) {
    docked = true;
    process.start();
    runTo(20);
    EXPECT_EQ(pollingTicks(), range(1, 20));

    clock.advance(500ms);
    docked = false;
    runTo(30);
    EXPECT_EQ(pollingTicks(), range(1, 26));
}

// The session starts in the sixth refresh after start, when the count read before that refresh
// has already closed the window: polling must still go on for the whole session.
TEST_F(MLProcessTest, ASessionStartingInTheLastRefreshOfTheWindowIsPolledThroughout) {
    dockedFromTick = 6;
    process.start();
    runTo(20);
    EXPECT_EQ(pollingTicks(), range(1, 20));
    EXPECT_TRUE(process.keepDoing());

    // Undocked: the count had long reached 5, so polling stops after the refresh that saw it.
    clock.advance(500ms);
    dockedFromTick.reset();
    docked = false;
    runTo(30);
    EXPECT_EQ(pollingTicks(), range(1, 21));
}

TEST_F(MLProcessTest, GateFollowsTheTrayApplicationOneTickLate) {
    setSetting(kUserDefaultsKeyIsAppLaunched, false);
    process.start();
    runTo(5);
    // keepDoing starts true, so the first tick polls even without the application.
    EXPECT_EQ(pollingTicks(), std::vector<int>{1});

    // The application starts between ticks 5 and 6: tick 6 opens the gate, tick 7 polls.
    clock.advance(500ms);
    setSetting(kUserDefaultsKeyIsAppLaunched, true);
    docked = true;
    runTo(10);
    EXPECT_EQ(pollingTicks(), (std::vector<int>{1, 7, 8, 9, 10}));

    // It quits between ticks 10 and 11: tick 11 still polls, then nothing, dock or not.
    clock.advance(500ms);
    setSetting(kUserDefaultsKeyIsAppLaunched, false);
    runTo(15);
    EXPECT_EQ(pollingTicks(), (std::vector<int>{1, 7, 8, 9, 10, 11}));
}

TEST_F(MLProcessTest, ThreeNotificationsInOrderWithOneNumberPerPass) {
    setSetting(kAutoUploadLog, true);
    process.start();
    runTo(3);

    const std::vector<std::string> pass = {"network", "dock", "peripherals", "recorder", "socket"};
    ASSERT_EQ(posts.size(), 3 * pass.size());
    std::set<std::uint32_t> numbers;
    for (size_t tick = 0; tick < 3; ++tick) {
        for (size_t i = 0; i < pass.size(); ++i) {
            const auto& post = posts[tick * pass.size() + i];
            EXPECT_EQ(post.observer, pass[i]);
            EXPECT_EQ(post.tick, static_cast<int>(tick) + 1);
            EXPECT_EQ(post.object, posts[tick * pass.size()].object);
        }
        numbers.insert(posts[tick * pass.size()].object);
    }
    EXPECT_EQ(numbers.size(), 3u) << "each pass draws a new number";
    // The console user is detected before the recorder writes in the same pass.
    EXPECT_EQ(userKnownWhenRecorderWrites, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(users.userName(), "alice");

    // Upload switched off by another program: the socket notification stops at once.
    setSetting(kAutoUploadLog, false);
    posts.clear();
    runTo(4);
    ASSERT_EQ(posts.size(), 4u);
    EXPECT_EQ(posts.back().observer, "recorder");
}

TEST_F(MLProcessTest, TickNumbersComeFromTheWholeRangeBelowTheMaximum) {
    std::vector<std::uint32_t> draws = {4294967294u, 0u, 17u};
    size_t next = 0;
    MLProcess fixed(MLProcess::Environment{settings, paths, center, distributed, services, usb,
                                           detector, users, clock},
                    {}, [&] { return draws[next++ % draws.size()]; });
    fixed.start();
    for (auto expected : draws) {
        fixed.tick();
        EXPECT_EQ(fixed.refreshingIdentifier(), expected);
    }
}

TEST_F(MLProcessTest, ExitRequestFromAnAdministratorUnloadsTheMonitorsOwnJob) {
    process.start();
    distributed.administrators = {0, 1000}; // root and a member of the group moorline
    distributed.postAs(1000, kMLNotificationNameWillNeedExit, std::string("anyone"),
                       {{"key", true}});
    distributed.postAs(0, kMLNotificationNameWillNeedExit, std::nullopt, {});
    EXPECT_EQ(services.unloaded(),
              (std::vector<std::string>{*paths.processPlistFile(), *paths.processPlistFile()}));
    EXPECT_NE(services.unloaded().front().find("lib/systemd/system/com.varnholt.process.moorline.service"),
              std::string::npos);
}

TEST_F(MLProcessTest, ExitRequestFromAnyOtherUserIsIgnored) {
    process.start();
    distributed.postAs(1001, kMLNotificationNameWillNeedExit);
    EXPECT_TRUE(services.unloaded().empty());
    EXPECT_EQ(distributed.refusedPosters, std::vector<std::uint32_t>{1001});
}

TEST(MLProcessLifetimeTest, DetachesFromTheHostAndTheBusWhenDestroyed) {
    test::TempDir root;
    FakeStandardDirectories directories{root.path()};
    MLPaths paths{directories};
    MLConfigurationManager settings{paths, MLConfigurationManager::Variant::Full};
    NotificationCenter center;
    FakeDistributedNotificationCenter distributed;
    FakeServiceManager services;
    test::FakeUsbHost usb;
    MLUSBDetector detector;
    MLUserManager users{center};
    FakeClock clock;
    {
        MLProcess process(MLProcess::Environment{settings, paths, center, distributed, services,
                                                 usb, detector, users, clock},
                          {});
        process.start();
        EXPECT_EQ(distributed.observerCount(), 1u);
    }
    EXPECT_EQ(distributed.observerCount(), 0u);
    EXPECT_EQ(usb.listenerCount(), 0u);
    distributed.post(kMLNotificationNameWillNeedExit, std::nullopt, {});
    EXPECT_TRUE(services.unloaded().empty());
}

} // namespace
} // namespace moorline
