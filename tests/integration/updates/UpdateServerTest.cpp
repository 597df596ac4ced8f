// Updates against a real HTTPS server on loopback with a test certificate authority that the
// programs trust only through the system's trust store (see UpdateSandbox): the version
// manager with the real client in this process, and the tray program updating the database
// of a running simulated monitor.
#include "common/MLPaths.h"
#include "common/NotificationCenter.h"
#include "common/NotificationNames.h"
#include "menubar/app/MLNetworkAPI.h"
#include "menubar/rules/MLVersionManager.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeDistributedNotificationCenter.h"
#include "platform/fake/FakeReachability.h"
#include "platform/fake/FakeStandardDirectories.h"
#include "platform/linux/NetlinkReachability.h"
#include "tests/integration/updates/UpdateSandbox.h"
#include "tests/integration/updates/UpdateTestSupport.h"
#include "tests/support/AboutWindowDriver.h"
#include "tests/support/BusNotifications.h"
#include "tests/support/OutputWatcher.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/RunProgram.h"
#include "tests/support/SharedLayout.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestZip.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace moorline {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using test::CountingClient;
using test::kModels;
using test::readFile;
using test::runUntil;
using test::UpdateServer;

// Only the client and the server are real here; clock, reachability and notification centers are
// fakes. An unreached server shows as notReached without an error, a missing file or refused
// certificate as an error without a retry timer, and a bad archive passes the check, is downloaded
// and leaves the timer.
TEST_F(UpdateServer, ChecksEndAsTheServerAnswersAndBadArchivesChangeNothing) {
    struct Case {
        const char* name;
        bool wrongName = false;
        bool down = false;
        std::string versionFile; // empty: none on the server
        bool download = false;
        std::string expectError; // part of the check's error
        bool notReached = false;
        bool timer = false;
    } cases[] = {
        {"blob not found", false, false, "", false, "The specified blob does not exist.", false,
         false},
        {"server down", false, true, "", false, "", true, true},
        {"certificate for another host", true, false, "2.0.0\n", false, "host name", false, false},
        {"archive with escaping names", false, false,
         "1.0.0\n2030.01.01;ORIGIN/software/version/moorline/mac/evil.zip\n", true, "", false,
         true},
    };
    // The order of the cases matters: SetUp empties the server directory once for the whole test,
    // so a version file served by one case is still there for the next. The case without a version
    // file has to come before those that serve one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir root;
        FakeStandardDirectories directories(root.path());
        MLPaths paths(directories);
        fs::copy(kModels, *paths.modelDirectory(), fs::copy_options::overwrite_existing);
        const std::string installed = readFile(*paths.modelInfoPath());

        fs::create_directories(root / "tmp");
        // Port 1 on loopback: nothing listens there.
        const std::string origin = c.down        ? "https://localhost:1"
                                   : c.wrongName ? sandbox->originWithWrongName()
                                                 : sandbox->origin();
        CountingClient client(origin);
        std::string versionFile = c.versionFile;
        if (const auto at = versionFile.find("ORIGIN"); at != std::string::npos)
            versionFile.replace(at, 6, sandbox->origin());
        if (!versionFile.empty())
            serve("MoorlnverMac.txt", versionFile);
        // One entry climbs three directories. Unpacked without a check in ROOT/a/b it would land
        // beside ROOT, and in ROOT/a/b/c directly in ROOT, which are the two places looked at
        // below.
        ASSERT_TRUE(test::writeZip(sandbox->updateDirectory() + "/evil.zip",
                                   {{"MoorlinePatchMAC/", "", test::ZipEntry::Kind::Directory},
                                    {"MoorlinePatchMAC/info.txt", "2030.01.01\n"},
                                    {"../../../escaped", "x"}}));

        FakeClock clock;
        ClockTimer timers(clock);
        FakeReachability reachability;
        NotificationCenter localCenter;
        FakeDistributedNotificationCenter center;
        // Declared last, so it is destroyed first, while the client, timers and centers passed to
        // it still exist.
        MLVersionManager manager(
            {client, reachability, timers, localCenter, center, paths, "1.0.0"});
        reachability.report();
        // The counter goes up after the manager's completion has returned, so its reaction to the
        // answer, such as a retry timer, can be tested without another wait.
        ASSERT_TRUE(runUntil([&] { return client.checks == 1; }));
        if (c.download) {
            ASSERT_TRUE(runUntil([&] { return client.downloads == 1; }));
        }
        EXPECT_EQ(client.downloads, c.download ? 1 : 0);

        const VersionCheck& check = client.lastCheck;
        if (c.expectError.empty()) {
            EXPECT_FALSE(check.error) << *check.error;
        } else {
            ASSERT_TRUE(check.error);
            EXPECT_NE(check.error->find(c.expectError), std::string::npos) << *check.error;
        }
        EXPECT_EQ(check.notReached.has_value(), c.notReached);
        EXPECT_EQ(manager.hasRetryCheckTimer(), c.timer);
        EXPECT_EQ(readFile(*paths.modelInfoPath()), installed) << "the database is untouched";
        EXPECT_FALSE(fs::exists(root / "escaped"));
        EXPECT_FALSE(fs::exists(fs::path(root.path()).parent_path() / "escaped"));
        // An extraction that failed is announced all the same: the monitor reloads the same.
        EXPECT_EQ(center.posts.size(), c.download ? 1u : 0u);
    }
}

// Uses the sandbox's real link and expects exact totals: one report at the start, a second when
// the link goes down, a third when the route is back. The namespace is shared by the whole
// program, so link and route have to be restored at the end.
TEST_F(UpdateServer, ReachabilityFollowsTheDefaultRoute) {
    NetlinkReachability reachability;
    EXPECT_TRUE(reachability.isReachable()) << "a default route through an up link";
    int reports = 0;
    // Registered before the notifier starts, so that the first report is counted too.
    reachability.notificationCenter().addObserver(kReachabilityChangedNotification,
                                                  [&](const Notification&) { ++reports; });
    ASSERT_TRUE(reachability.startNotifier());
    // One turn of an event loop: waits for the descriptor, then lets the notifier process, even
    // after a timeout. A negative timeout would make poll wait forever, so 5 seconds take its
    // place.
    const auto serve = [&] {
        pollfd fd{reachability.fd(), reachability.events(), 0};
        ::poll(&fd, 1, reachability.timeoutMs() < 0 ? 5000 : reachability.timeoutMs());
        reachability.process();
    };
    serve();
    EXPECT_EQ(reports, 1) << "the first report";

    ASSERT_EQ(test::runProgram("ip", {"link", "set", "upd0", "down"}).exitStatus, 0);
    // One change of the link can arrive as several kernel messages, and a turn may handle one that
    // changes nothing, so up to ten turns are allowed for the report.
    for (int i = 0; i < 10 && reports < 2; ++i)
        serve();
    EXPECT_EQ(reports, 2);
    EXPECT_FALSE(reachability.isReachable());

    ASSERT_EQ(test::runProgram("ip", {"link", "set", "upd0", "up"}).exitStatus, 0);
    // Linux drops the routes of a link that goes down and does not bring an added one back with
    // the link, so the default route is set again by hand.
    ASSERT_EQ(
        test::runProgram("ip", {"route", "replace", "default", "via", "10.213.0.2", "dev", "upd0"})
            .exitStatus,
        0);
    for (int i = 0; i < 10 && reports < 3; ++i)
        serve();
    EXPECT_EQ(reports, 3);
    EXPECT_TRUE(reachability.isReachable());
}

// The tray program, pointed at the server by update.conf, replaces the database of a running
// monitor that sees a dock only the new database knows; the monitor recognises it without a
// restart.
TEST_F(UpdateServer, TheTrayProgramUpdatesTheDatabaseOfARunningMonitor) {
    test::PrivateSystemBus systemBus;
    test::PrivateSessionBus sessionBus;
    ASSERT_TRUE(systemBus.started()) << systemBus.error();
    ASSERT_TRUE(sessionBus.started()) << sessionBus.error();
    // Listens before the tray program runs, so its announcement cannot be missed.
    test::BusNotifications patches(kMLNotificationNameDidUpdatePatch);
    ASSERT_TRUE(patches.connected()) << patches.error();

    // The server: a newer database laid out by the publishing tool.
    test::TempDir work;
    fs::copy(kModels, work / "models");
    std::string index = readFile(work / "models/info.txt");
    // Replaces just the date line: with a first line of 2024.01.01 the line break is found at 10,
    // so characters 0 to 9 are exchanged and the model names stay.
    index.replace(0, index.find('\n'), "2030.01.01");
    std::ofstream(work / "models/info.txt") << index;
    std::ofstream(work / "moorline.deb") << "!<arch>\n";
    const test::UpdateKeys& keys = test::UpdateKeys::shared();
    // The result is the error text, so an empty optional means success.
    const auto problem =
        keys.publish("trusted", {"--base-url", sandbox->origin(), "--output",
                                 sandbox->servedDirectory(), "--version", "1.0.0", "--package",
                                 work / "moorline.deb", "--models", work / "models"});
    ASSERT_FALSE(problem) << *problem;

    // The monitor: an older database without the sample dock's model, the dock plugged in.
    test::TempDir root;
    fs::create_directories(work / "old");
    fs::copy_file(kModels + "/HV2200.plist", work / "old/HV2200.plist");
    std::ofstream(work / "old/info.txt") << "2024.01.01\nHV2200\n";
    const std::string scenario = work.writeFile("scenario.json", R"({
        "description": "a dock that only the newer database knows",
        "settings": {"kUserDefaultsKeyIsAppLaunched": true},
        "models": "old", "ticks": 3000,
        "events": [{"tick": 1, "event": "dock-plug"}]
    })");
    ChildProcess::Options options;
    options.path = std::string(MOORLINE_BIN_DIR) + "/moorline-sim";
    options.arguments = {"--root", root.path(), "--pace", "20", "--system-bus", scenario};
    options.captureOutput = true;
    std::string error;
    auto monitor = ChildProcess::start(options, &error);
    ASSERT_TRUE(monitor) << error;
    test::OutputWatcher timeline(monitor->outputFd());
    // Not recognised: after five refreshes the monitor stops polling.
    ASSERT_TRUE(timeline.found("polling off", 30s)) << timeline.text();
    // Shows that the dock is unknown before the update; otherwise a session start seen later would
    // prove nothing.
    EXPECT_EQ(timeline.text().find("session start"), std::string::npos) << timeline.text();

    // Configuration and key must be in place before the tray program starts. The monitor runs on
    // the same root, so the database the one installs is the database the other reads.
    root.writeFile("etc/moorline/update.conf", "UpdateServer=" + sandbox->origin() + "\n");
    keys.trustIn(root.path(), {"trusted"});
    fs::create_directories(root / "tmp");
    test::TrayProgram tray;
    ASSERT_TRUE(tray.start(root.path(), &error)) << error;

    EXPECT_TRUE(patches.waitFor(60s)) << "the database was installed and announced";
    // The scenario plugs the dock once, at tick 1, so this session comes from the new database and
    // not from another plug event.
    EXPECT_TRUE(timeline.found("session start: HV3100A", 30s)) << timeline.text();
    FakeStandardDirectories directories(root.path());
    MLPaths paths(directories);
    EXPECT_EQ(readFile(*paths.modelInfoPath()).substr(0, 10), "2030.01.01");

    std::string output;
    EXPECT_EQ(tray.quit(&output), 0) << output;
    monitor->terminate();
    monitor->wait();
}

} // namespace
} // namespace moorline

// Flags are parsed first because entering the sandbox depends on one. A failed entry does not end
// the program: the fixture skips or fails its tests with the reason kept in sandboxReason.
// Namespaces belong to a thread on Linux, so a thread started earlier would stay outside the
// sandbox.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // The namespaces are entered before Qt or anything else starts a thread; listing the
    // tests needs none.
    if (!::testing::GTEST_FLAG(list_tests))
        moorline::test::UpdateSandbox::enter(&moorline::test::sandboxReason);
    moorline::test::shareTemporaryLayout();
    // The about window is driven with the real client as well.
    moorline::test::useOffscreenEnglishSession();
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
