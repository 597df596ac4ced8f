// The tray program Moorline as it runs in a desktop session: a private session bus for its
// name and Quit, a private system bus for the suite's notifications, a temporary install root,
// and the offscreen platform (so no tray: the program says so and keeps its gate role).
#include "common/ChildProcess.h"
#include "common/MLPaths.h"
#include "common/NotificationNames.h"
#include "common/PropertyList.h"
#include "common/SettingsKeys.h"
#include "platform/fake/FakeStandardDirectories.h"
#include "platform/linux/ApplicationBusName.h"
#include "tests/support/BusNotifications.h"
#include "tests/support/OutputWatcher.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace moorline {
namespace {

using namespace std::chrono_literals;

constexpr const char* kName = "com.varnholt.Moorline";
const std::string kProgram = std::string(MOORLINE_BIN_DIR) + "/Moorline";
const std::string kSimulator = std::string(MOORLINE_BIN_DIR) + "/moorline-sim";

class TrayProgram : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(systemBus.started()) << systemBus.error();
        ASSERT_TRUE(sessionBus.started()) << sessionBus.error();
        ASSERT_TRUE(listener.connected()) << listener.error();
        // What the settings file says at the moment each announcement arrives.
        listener.setOnPost([this](const Notification&) { launchedAtPost.push_back(launched()); });
    }

    std::map<std::string, std::optional<std::string>> environment() const {
        return {{"MOORLINE_ROOT", root.path()},
                {"QT_QPA_PLATFORM", "offscreen"},
                {"LANG", "C.UTF-8"},
                {"LANGUAGE", std::nullopt}};
    }

    std::optional<ChildProcess> start() {
        ChildProcess::Options options;
        options.path = kProgram;
        options.environment = test::environmentWith(environment());
        options.captureOutput = options.captureError = true;
        std::string error;
        auto child = ChildProcess::start(options, &error);
        EXPECT_TRUE(child) << error;
        return child;
    }

    // The launch announcement of a program just started (no user information).
    bool waitForAnnouncement() {
        return listener.waitFor(30s, [](const Notification& n) { return n.userInfo.empty(); });
    }

    bool quit() {
        const auto call = test::runProgram(
            "dbus-send",
            {"--session", "--print-reply", std::string("--dest=") + kName,
             ApplicationBusName::kObjectPath,
             std::string(ApplicationBusName::kInterface) + "." + ApplicationBusName::kQuitMethod});
        EXPECT_EQ(call.exitStatus, 0) << call.error;
        return call.exitStatus == 0;
    }

    std::string settingsFile() const {
        FakeStandardDirectories directories(root.path());
        MLPaths paths(directories);
        paths.setCreateDirIfNotExist(false);
        return paths.configurationFile().value_or("");
    }
    std::string settingsBytes() const {
        std::ifstream in(settingsFile(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    std::optional<bool> launched() const {
        const auto settings = parsePropertyList(settingsBytes());
        if (!settings || !settings->contains(kUserDefaultsKeyIsAppLaunched) ||
            !(*settings)[kUserDefaultsKeyIsAppLaunched].is_boolean())
            return std::nullopt;
        return (*settings)[kUserDefaultsKeyIsAppLaunched].get<bool>();
    }

    test::PrivateSystemBus systemBus;
    test::PrivateSessionBus sessionBus;
    test::TempDir root;
    test::BusNotifications listener{kMLNotificationNameDidChangedMainMenuOption};
    std::vector<std::optional<bool>> launchedAtPost;
};

TEST_F(TrayProgram, LaunchOpensTheGateAndQuitClosesIt) {
    auto tray = start();
    ASSERT_TRUE(tray);
    ASSERT_TRUE(waitForAnnouncement());
    EXPECT_EQ(listener.posts().front(),
              (Notification{kMLNotificationNameDidChangedMainMenuOption, {}, {}}));
    EXPECT_EQ(launchedAtPost.front(), true) << "the flag is written before it is announced";

    // It owns its name on the session bus, from its own process.
    auto session = ApplicationBusName::connect(ApplicationBusName::Bus::Session);
    ASSERT_TRUE(session);
    EXPECT_EQ(session->processIdentifiers(kName), std::vector<pid_t>{tray->pid()});

    listener.clear();
    launchedAtPost.clear();
    ASSERT_TRUE(quit());
    ASSERT_TRUE(waitForAnnouncement()) << "the end is announced before the program ends";
    EXPECT_EQ(launchedAtPost.front(), false);
    std::string output, error;
    tray->drain(&output, &error);
    EXPECT_EQ(tray->wait(), 0) << output << error;
    EXPECT_EQ(launched(), false);
    EXPECT_TRUE(session->processIdentifiers(kName).empty());
    // Without a tray it says so, once, and still did its work.
    const auto noTray = output.find("No system tray");
    EXPECT_NE(noTray, std::string::npos) << output;
    EXPECT_EQ(output.find("No system tray", noTray + 1), std::string::npos) << output;
}

// A logout that does not go through Quit: the session bus ends under the program, which goes
// through its quit sequence (the gate closed and announced) and ends normally.
TEST_F(TrayProgram, TheSessionBusEndingEndsTheSession) {
    auto tray = start();
    ASSERT_TRUE(tray);
    ASSERT_TRUE(waitForAnnouncement());
    listener.clear();
    launchedAtPost.clear();

    sessionBus.stop();
    ASSERT_TRUE(waitForAnnouncement()) << "the end is announced";
    EXPECT_EQ(launchedAtPost.front(), false);
    std::string output, error;
    tray->drain(&output, &error);
    EXPECT_EQ(tray->wait(), 0) << output << error;
    EXPECT_EQ(launched(), false);
}

TEST_F(TrayProgram, ASecondCopyEndsWithoutTouchingTheSettings) {
    auto first = start();
    ASSERT_TRUE(first);
    ASSERT_TRUE(waitForAnnouncement());
    const std::string before = settingsBytes();
    const auto modified = std::filesystem::last_write_time(settingsFile());
    listener.clear();

    const auto second = test::runProgram(kProgram, {}, environment());
    EXPECT_EQ(second.exitStatus, 0) << second.output << second.error;
    EXPECT_NE(second.output.find("already running"), std::string::npos) << second.output;
    EXPECT_TRUE(listener.drain().empty()) << "nothing announced";
    EXPECT_EQ(settingsBytes(), before);
    EXPECT_EQ(std::filesystem::last_write_time(settingsFile()), modified);

    ASSERT_TRUE(quit());
    std::string output, error;
    first->drain(&output, &error);
    EXPECT_EQ(first->wait(), 0) << output << error;
}

// The simulated monitor on the same install root, with its notifications on the same system
// bus: a dock with a live link is attached while the tray program is not running.
TEST_F(TrayProgram, GatesARunningMonitor) {
    const std::string scenario = root.writeFile("scenario.json", R"({
        "description": "docked before the tray program runs",
        "settings": {"kUserDefaultsKeyIsAppLaunched": false, "EnableAutoSwitch": true,
                     "EnableMacClone": true},
        "ticks": 1500,
        "events": [{"tick": 1, "event": "dock-plug"}, {"tick": 1, "event": "link-up"}]
    })");
    ChildProcess::Options options;
    options.path = kSimulator;
    options.arguments = {"--root", root.path(), "--pace", "20", "--system-bus", scenario};
    options.captureOutput = true;
    std::string error;
    auto monitor = ChildProcess::start(options, &error);
    ASSERT_TRUE(monitor) << error;
    test::OutputWatcher timeline(monitor->outputFd());

    // The monitor's first tick always works; after it the gate stays closed.
    ASSERT_TRUE(timeline.found("polling off", 30s)) << timeline.text();
    EXPECT_EQ(timeline.text().find("Wi-Fi down"), std::string::npos) << timeline.text();

    auto tray = start();
    ASSERT_TRUE(tray);
    ASSERT_TRUE(timeline.found("polling on", 30s)) << timeline.text();
    ASSERT_TRUE(timeline.found("Wi-Fi down", 30s)) << "auto switch works\n" << timeline.text();

    const size_t beforeQuit = timeline.text().size();
    ASSERT_TRUE(quit());
    std::string output, trayError;
    tray->drain(&output, &trayError);
    EXPECT_EQ(tray->wait(), 0) << output << trayError;
    ASSERT_TRUE(timeline.found("polling off", 30s)) << timeline.text();
    // Wi-Fi comes back in the same step, reported before the gate.
    EXPECT_NE(timeline.text().find("Wi-Fi up", beforeQuit), std::string::npos) << timeline.text();

    monitor->terminate();
    monitor->wait();
}

} // namespace
} // namespace moorline
