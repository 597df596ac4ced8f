// The monitor's status object and moorlinectl against the monitor on a private system bus: the
// simulator's scenarios (the monitor library on a replayed dock) for the docked, undocked, gate
// off and log host unreachable states, and the monitor program itself.
#include "common/AtomicFile.h"
#include "common/Version.h"
#include "tests/integration/status/StatusProgramFixture.h"

#include <fstream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

namespace moorline::test {
namespace {

constexpr const char* kDock = "HV3100A-00E04C680001";

// A scenario of the sample dock: settings, then events as JSON text, over some ticks.
std::string scenario(bool appLaunched, const std::string& events, int ticks,
                     bool autoUploadLog = true, bool macClone = true) {
    return std::string(R"({"settings": {"kUserDefaultsKeyIsAppLaunched": )") +
           (appLaunched ? "true" : "false") + R"(, "EnableAutoSwitch": true, "EnableMacClone": )" +
           (macClone ? "true" : "false") + R"(, "AutoUploadLog": )" +
           (autoUploadLog ? "true" : "false") + R"(}, "ticks": )" + std::to_string(ticks) +
           R"(, "events": [)" + events + "]}";
}

constexpr const char* kDockWithLink =
    R"({"tick": 2, "event": "dock-plug"}, {"tick": 3, "event": "link-up"})";

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t found = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++found;
    return found;
}

// A loopback port on which nothing listens.
int closedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

using MonitorStatusOnTheBus = StatusProgramFixture;

TEST_F(MonitorStatusOnTheBus, DockedWithLinkAndClone) {
    std::string output;
    auto simulator = startSimulator(scenario(true, kDockWithLink, 6), {}, output);
    ASSERT_TRUE(simulator);

    const Json status = ctlJson("status");
    EXPECT_EQ(status["version"], std::string(suiteVersion()));
    EXPECT_EQ(status["installRoot"], root.path());
    EXPECT_EQ(status["appLaunched"], true);
    EXPECT_EQ(status["polling"], true) << "a session keeps the monitor polling";
    EXPECT_EQ(status["dock"]["name"], kDock);
    EXPECT_EQ(status["dock"]["model"], "HV3100A");
    ASSERT_FALSE(status["dock"]["devices"].empty());
    EXPECT_EQ(status["dock"]["devices"][0]["location"].get<std::string>().substr(0, 2), "0x");
    EXPECT_TRUE(status["noDockReason"].is_null());
    EXPECT_EQ(status["wifi"],
              Json({{"interface", "en0"}, {"address", "A4:83:E7:11:22:33"}, {"down", true}}));
    EXPECT_EQ(status["dockInterface"], Json({{"interface", "en7"},
                                             {"address", "00:E0:4C:68:00:01"},
                                             {"linkActive", true},
                                             {"observationsWithoutLink", 0},
                                             {"linkLive", true},
                                             {"addressCloned", true}}));
    EXPECT_EQ(status["appliedConfiguration"]["en0"]["action"], "down");
    EXPECT_EQ(status["appliedConfiguration"]["en7"]["softMac"], "A4:83:E7:11:22:33");
    EXPECT_EQ(status["upload"]["state"], "idle") << "this simulation has no upload client";
    EXPECT_EQ(status["upload"]["recordsWaiting"], 3) << "OS, address before and after";
    EXPECT_EQ(status["modelDatabase"], Json({{"date", "2024.06.01"}, {"models", 4}}));
    EXPECT_TRUE(status["lastFault"].is_null());

    const Json dock = ctlJson("dock");
    EXPECT_EQ(dock["dock"], status["dock"]);
    EXPECT_EQ(dock["dockInterface"], status["dockInterface"]);
    const auto text = ctl({"status"});
    EXPECT_EQ(text.exitStatus, 0);
    EXPECT_NE(text.output.find("Dock:          HV3100A-00E04C680001 (model HV3100A"),
              std::string::npos)
        << text.output;

    // The journal's history of the docking, each line once.
    for (const char* line :
         {"Moorline monitor 1.0.0 started: install root ",
          "Dock recognised: HV3100A-00E04C680001 (model HV3100A", "Wi-Fi taken down: en0",
          "Address cloned: en7 now carries A4:83:E7:11:22:33"})
        EXPECT_EQ(count(output, line), 1u) << line << "\n" << output;
    quit(*simulator, output);
}

// Docked with Wi-Fi taken down but MAC clone off: the adapter keeps its own address and the
// status says so.
TEST_F(MonitorStatusOnTheBus, DockedWithMacCloneOffIsNotCloned) {
    std::string output;
    auto simulator = startSimulator(scenario(true, kDockWithLink, 6, true, false), {}, output);
    ASSERT_TRUE(simulator);
    const Json status = ctlJson("status");
    EXPECT_EQ(status["dock"]["name"], kDock);
    EXPECT_EQ(status["wifi"]["down"], true);
    EXPECT_EQ(status["dockInterface"]["addressCloned"], false) << status["dockInterface"].dump();
    EXPECT_NE(status["appliedConfiguration"]["en7"]["action"], "specify");
    const auto text = ctl({"status"});
    EXPECT_NE(text.output.find("Dock adapter:  en7 00:E0:4C:68:00:01, link active\n"),
              std::string::npos)
        << text.output;
    EXPECT_EQ(text.output.find("carries the Wi-Fi address"), std::string::npos) << text.output;
    EXPECT_EQ(count(output, "Address cloned"), 0u) << output;
    quit(*simulator, output);
}

TEST_F(MonitorStatusOnTheBus, UndockedAfterASession) {
    std::string output;
    auto simulator = startSimulator(
        scenario(true, std::string(kDockWithLink) + R"(, {"tick": 5, "event": "dock-unplug"})", 14),
        {}, output);
    ASSERT_TRUE(simulator);

    const Json status = ctlJson("status");
    EXPECT_TRUE(status["dock"].is_null());
    EXPECT_EQ(status["noDockReason"], "no-match");
    EXPECT_EQ(status["polling"], false) << "five refreshes without a dock";
    EXPECT_EQ(status["wifi"]["down"], false);
    EXPECT_TRUE(status["dockInterface"].is_null()) << "the adapter left with the dock";
    EXPECT_EQ(status["appliedConfiguration"], Json({{"en0", {{"action", "up"}}}}));
    for (const char* line : {"Dock lost: HV3100A-00E04C680001", "Wi-Fi brought up: en0",
                             "Address no longer cloned: en7 (the adapter is gone)"})
        EXPECT_EQ(count(output, line), 1u) << line << "\n" << output;

    const auto dock = ctl({"dock"});
    EXPECT_EQ(dock.exitStatus, 0);
    EXPECT_EQ(dock.output, "No dock recognised: the last look at the USB bus found no known "
                           "dock (the next USB arrival makes the monitor look again).\n");
    quit(*simulator, output);
}

TEST_F(MonitorStatusOnTheBus, GateOffTheMonitorDoesNotLook) {
    std::string output;
    auto simulator =
        startSimulator(scenario(false, R"({"tick": 2, "event": "dock-plug"})", 4), {}, output);
    ASSERT_TRUE(simulator);

    const Json dock = ctlJson("dock");
    EXPECT_EQ(dock["appLaunched"], false);
    EXPECT_EQ(dock["polling"], false);
    EXPECT_TRUE(dock["dock"].is_null());
    EXPECT_EQ(dock["noDockReason"], "gate-off");
    const auto text = ctl({"dock"});
    EXPECT_NE(text.output.find("the menu-bar application is not running"), std::string::npos)
        << text.output;
    EXPECT_NE(output.find("kUserDefaultsKeyIsAppLaunched false (idle until the application runs)"),
              std::string::npos)
        << output;
    quit(*simulator, output);
}

TEST_F(MonitorStatusOnTheBus, WithoutModelsNoDockCanBeRecognised) {
    root.writeFile("empty-models/info.txt", "2024.08.01\n");
    std::string output;
    auto simulator = startSimulator(scenario(true, R"({"tick": 2, "event": "dock-plug"})", 4),
                                    {"--models", root / "empty-models"}, output);
    ASSERT_TRUE(simulator);
    const Json dock = ctlJson("dock");
    EXPECT_EQ(dock["noDockReason"], "no-database");
    EXPECT_EQ(dock["modelDatabase"], Json({{"date", "2024.08.01"}, {"models", 0}}));
    quit(*simulator, output);
}

TEST_F(MonitorStatusOnTheBus, LogHostUnreachableIsToldOnce) {
    const int port = closedPort();
    std::string output;
    auto simulator = startSimulator(scenario(true, kDockWithLink, 8),
                                    {"--log-host", "127.0.0.1:" + std::to_string(port)}, output);
    ASSERT_TRUE(simulator);

    const Json status = ctlJson("status");
    const Json& upload = status["upload"];
    EXPECT_EQ(upload["state"], "unreachable") << upload.dump();
    EXPECT_EQ(upload["host"], "127.0.0.1");
    EXPECT_EQ(upload["port"], port);
    EXPECT_TRUE(upload["unreachableSince"].is_string()) << upload.dump();
    EXPECT_TRUE(upload["error"].is_string()) << upload.dump();
    EXPECT_GE(upload["recordsWaiting"].get<int>(), 3);
    EXPECT_EQ(status["lastFault"]["line"].get<std::string>().rfind("Log host unreachable: ", 0), 0u)
        << "a warning is the last fault: " << status["lastFault"].dump();
    EXPECT_EQ(count(output, "Log host unreachable: 127.0.0.1:" + std::to_string(port)), 1u)
        << "one line, however many attempts:\n"
        << output;
    const auto text = ctl({"status"});
    EXPECT_NE(text.output.find(" unreachable since "), std::string::npos) << text.output;
    quit(*simulator, output);
}

TEST_F(MonitorStatusOnTheBus, LogShowsAndFollowsTheEventLog) {
    std::string output;
    auto simulator = startSimulator(scenario(true, kDockWithLink, 4), {}, output);
    ASSERT_TRUE(simulator);
    quit(*simulator, output);

    const auto records = ctl({"log", "--json"});
    EXPECT_EQ(records.exitStatus, 0) << records.error;
    EXPECT_EQ(count(records.output, "\n"), 3u) << records.output;
    EXPECT_NE(records.output.find(R"("Type":"OS")"), std::string::npos) << records.output;
    const auto text = ctl({"log"});
    EXPECT_EQ(text.output.substr(0, 3), "#0 ") << text.output;

    auto follower = start("moorlinectl", {"log", "--follow", "--json"});
    ASSERT_TRUE(follower);
    std::string followed;
    ASSERT_TRUE(readOutputUntil(*follower, "Dock MAC address (cloned)", followed)) << followed;
    // The monitor replaces the file with one more record.
    const std::string logFile = root / "var/lib/moorline/Moorline.log";
    std::string bytes;
    ASSERT_TRUE(readWholeFile(logFile, bytes));
    Json file = Json::parse(bytes);
    file.push_back({{"PK", "3"}, {"Type", "Storage"}, {"Time_Stamp", "2026/01/01-09:00:09.000"}});
    ASSERT_TRUE(writeFileAtomically(logFile, file.dump(2)));
    EXPECT_TRUE(readOutputUntil(*follower, R"("Type":"Storage")", followed)) << followed;
    EXPECT_EQ(count(followed, "\n"), 4u) << "the earlier records are not printed again\n"
                                         << followed;
    follower->terminate();
    follower->wait();
}

// The program itself, connected to the journal as systemd connects it: its start and end are
// information, the status shows the gate closed and the sample database.
TEST_F(MonitorStatusOnTheBus, TheMonitorProgramShowsItsStatus) {
    const std::string journal = root.writeFile("journal", "");
    auto monitor = start("/bin/sh", onFile("Moorline_Process", {}, journal),
                         {{"JOURNAL_STREAM", journalStream(journal)}});
    ASSERT_TRUE(monitor);
    ASSERT_TRUE(waitForBusName("com.varnholt.process.moorline"));
    const Json status = ctlJson("status");
    EXPECT_EQ(status["installRoot"], root.path());
    EXPECT_EQ(status["appLaunched"], false);
    EXPECT_EQ(status["noDockReason"], "gate-off");
    // The database shipped with the suite, installed at start.
    std::string shippedDate;
    std::getline(std::ifstream(MOORLINE_SOURCE_DIR "/resources/docks/info.txt"), shippedDate);
    EXPECT_EQ(status["modelDatabase"]["date"], shippedDate);
    EXPECT_EQ(status["upload"]["state"], "off");
    monitor->terminate();
    std::string output, error;
    monitor->drain(&output, &error);
    EXPECT_EQ(monitor->wait(), 0) << contentOf(journal);
    const std::string lines = contentOf(journal);
    EXPECT_EQ(lines.rfind("<6>Moorline monitor " + std::string(suiteVersion()) +
                              " started: install root " + root.path() + ", model database " +
                              shippedDate + " (",
                          0),
              0u)
        << lines;
    EXPECT_NE(lines.find(" models), kUserDefaultsKeyIsAppLaunched false"), std::string::npos)
        << lines;
    EXPECT_NE(lines.find("\n<6>Terminating: "), std::string::npos) << lines;

    const auto gone = ctl({"status"});
    EXPECT_EQ(gone.exitStatus, 1);
    EXPECT_EQ(gone.output, "");
    EXPECT_NE(gone.error.find("moorlinectl: the Moorline monitor is not running"),
              std::string::npos)
        << gone.error;
}

// The suite's bus policy: root reads the status, a user outside the group moorline does not.
class StatusPolicy : public StatusProgramFixture {
public:
    StatusPolicy()
        : StatusProgramFixture({std::string(MOORLINE_SOURCE_DIR) +
                                "/resources/dbus/com.varnholt.process.moorline.conf"}) {}
};

TEST_F(StatusPolicy, RootReadsTheStatusOtherUsersDoNot) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root: only root may own the monitor's name";
    std::string output;
    auto simulator = startSimulator(scenario(true, kDockWithLink, 4), {}, output);
    ASSERT_TRUE(simulator);
    EXPECT_EQ(ctlJson("status")["dock"]["name"], kDock);

    const auto nobody = runProgram(
        "setpriv",
        {"--reuid=65534", "--regid=65534", "--clear-groups", program("moorlinectl"), "status"},
        {{"MOORLINE_ROOT", root.path()}});
    EXPECT_EQ(nobody.exitStatus, 1) << nobody.output;
    EXPECT_EQ(nobody.output, "");
    EXPECT_NE(nobody.error.find("does not let this user read the monitor's status"),
              std::string::npos)
        << nobody.error;
    // The whole sentence, with the remedy.
    EXPECT_NE(nobody.error.find("root and members of the group moorline may read it, and an "
                                "administrator allows it with: sudo adduser nobody moorline "
                                "(then log in again)\n"),
              std::string::npos)
        << nobody.error;
    quit(*simulator, output);
}

} // namespace
} // namespace moorline::test
