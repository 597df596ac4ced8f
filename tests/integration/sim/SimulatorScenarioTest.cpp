// End-to-end docking scenarios: moorline-sim runs the monitor library on the sample dock, and
// the checks read only what it leaves in its install root (the event log, the settings file,
// "config.json", and the per-tick states in "simulation.json").
#include "common/Json.h"
#include "common/PropertyList.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace moorline {
namespace {

constexpr const char* kWifiMac = "a4:83:e7:11:22:33";
constexpr const char* kAdapterMac = "00:e0:4c:68:00:01";
const std::string kSimulator = std::string(MOORLINE_BIN_DIR) + "/moorline-sim";
const std::string kDefaultScenario =
    std::string(MOORLINE_SOURCE_DIR) + "/resources/scenarios/default.json";

std::string lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

Json readJson(const std::string& path) {
    std::ifstream in(path);
    return in ? Json::parse(in, nullptr, false) : Json();
}

struct SimRun {
    test::ProgramResult result;
    std::string root;
    bool skipped = false;

    std::string dataDirectory() const { return root + "/var/lib/moorline"; }
    Json records() const { return readJson(dataDirectory() + "/Moorline.log"); }
    Json states() const { return readJson(root + "/simulation.json"); }
    Json config() const { return readJson(dataDirectory() + "/config.json"); }
    Json settingsFile() const {
        std::ifstream in(dataDirectory() + "/configuation.plist", std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return parsePropertyList(bytes.str()).value_or(Json());
    }

    // The states observed at the tick in the phase: after each of its events ("event"), or
    // after the tick itself ("tick").
    std::vector<Json> all(int tick, const std::string& phase) const {
        std::vector<Json> found;
        for (const Json& state : states())
            if (state["tick"] == tick && state["phase"] == phase)
                found.push_back(state);
        return found;
    }
    // The state after the tick, or after the last event of that tick.
    Json at(int tick, const std::string& phase = "tick") const {
        const auto found = all(tick, phase);
        if (found.empty()) {
            ADD_FAILURE() << "no state for tick " << tick << " " << phase;
            return Json::object();
        }
        return found.back();
    }
    Json last() const { return states().back(); }
};

// Runs a scenario (a file, or JSON text written into the root) in the given mode; with netns,
// the options after --netns.
SimRun simulate(const test::TempDir& dir, const std::string& scenario, bool netns = false,
                const std::vector<std::string>& netnsOptions = {}) {
    SimRun run;
    run.root = dir / "root";
    // Text that is not a file name is the scenario itself.
    std::string path = scenario;
    if (scenario.find(".json") != scenario.size() - 5)
        path = dir.writeFile("scenario.json", scenario);
    std::vector<std::string> arguments = {"--root", run.root, path};
    if (netns) {
        arguments.insert(arguments.begin(), netnsOptions.begin(), netnsOptions.end());
        arguments.insert(arguments.begin(), "--netns");
    }
    run.result = test::runProgram(kSimulator, arguments);
    if (netns && run.result.exitStatus == 1 &&
        run.result.error.find("--netns") != std::string::npos &&
        !std::getenv("MOORLINE_REQUIRE_NETNS")) {
        run.skipped = true;
    }
    return run;
}

// A scenario on the default settings and links with the given events and extra settings.
std::string scenarioWith(const std::string& events, const std::string& settings = "",
                         int ticks = 20) {
    return R"({"settings": {"kUserDefaultsKeyIsAppLaunched": true, "EnableAutoSwitch": true,
               "EnableMacClone": true, "AutoUploadLog": true)" +
           (settings.empty() ? "" : ", " + settings) + R"(}, "ticks": )" + std::to_string(ticks) +
           R"(, "events": [)" + events + "]}";
}

const std::string kDockAndLink = R"({"tick": 2, "event": "dock-plug"},
                                    {"tick": 3, "event": "link-up"})";

std::string field(const Json& record, const char* key) {
    const auto it = record.find(key);
    return it != record.end() && it->is_string() ? it->get<std::string>() : "";
}

class WholeDocking : public ::testing::TestWithParam<bool> {};

// The default scenario: a whole docking with a USB stick and a display behind the dock, the
// link lost and back, MAC clone switched off and on, sleep and wake, and the dock unplugged.
TEST_P(WholeDocking, RecordsSettingsAndInterfacesFollowTheSession) {
    const bool netns = GetParam();
    if (netns && ::geteuid() != 0 && !std::getenv("MOORLINE_REQUIRE_NETNS"))
        GTEST_SKIP() << "--netns needs root";
    test::TempDir dir;
    const SimRun run = simulate(dir, kDefaultScenario, netns);
    if (run.skipped)
        GTEST_SKIP() << "network namespaces cannot be created here: " << run.result.error;
    ASSERT_EQ(run.result.exitStatus, 0) << run.result.output << run.result.error;

    // Event records in order, with their fields.
    const Json records = run.records();
    ASSERT_TRUE(records.is_array()) << run.result.output;
    std::vector<std::string> kinds;
    for (const Json& record : records)
        kinds.push_back(field(record, "Type") + "/" + field(record, "Connected") + "/" +
                        field(record, "Description") + field(record, "Device_Info"));
    const std::vector<std::string> expected = {
        "OS//Debian GNU/Linux 12 (bookworm)",
        "Dock MAC address (original)//00-E0-4C-68-00-01",
        "Dock MAC address (cloned)//A4-83-E7-11-22-33",
        "Storage/1/SD Card",
        "Monitor/1/DELL U2720Q",
        "Storage/0/SD Card",
        "Monitor/0/DELL U2720Q",
    };
    // Dropping MAC clone and taking it up again records the clone once more at most; the
    // stable part of the story is the order of the records above.
    std::vector<std::string> story;
    for (const auto& kind : kinds)
        if (std::find(expected.begin(), expected.end(), kind) != expected.end() &&
            std::find(story.begin(), story.end(), kind) == story.end())
            story.push_back(kind);
    EXPECT_EQ(story, expected) << run.result.output;
    for (const Json& record : records) {
        EXPECT_EQ(field(record, "Computer_Name"), "moorline-sim");
        EXPECT_EQ(field(record, "User_Name"), "simuser");
        EXPECT_FALSE(field(record, "Time_Stamp").empty());
        EXPECT_NE(field(record, "Unique_Dock_Name").find("-00E04C680001"), std::string::npos)
            << record.dump();
    }
    std::vector<long long> pks;
    for (const Json& record : records)
        pks.push_back(std::stoll(field(record, "PK")));
    EXPECT_TRUE(std::is_sorted(pks.begin(), pks.end()));
    EXPECT_EQ(std::adjacent_find(pks.begin(), pks.end()), pks.end()) << "numbers repeat";

    // Before the dock: nothing touched.
    EXPECT_FALSE(run.at(1)["dockExists"]);
    EXPECT_TRUE(run.at(1)["wifiUp"]);
    // Docked with a live link: flag set, Wi-Fi down, the adapter carries Wi-Fi's address.
    const Json docked = run.at(7);
    EXPECT_TRUE(docked["dockExists"]);
    EXPECT_FALSE(docked["wifiUp"]);
    EXPECT_EQ(lower(docked["adapterAddress"]), kWifiMac);
    EXPECT_EQ(docked["config"]["en0"]["action"], "down") << docked["config"].dump();
    EXPECT_EQ(docked["config"]["en7"]["action"], "specify") << docked["config"].dump();
    // Link lost (tick 11): five refreshes without it bring Wi-Fi back and the own address.
    EXPECT_FALSE(run.at(12)["wifiUp"]);
    EXPECT_TRUE(run.at(17)["wifiUp"]);
    EXPECT_EQ(lower(run.at(17)["adapterAddress"]), kAdapterMac);
    EXPECT_TRUE(run.at(17)["dockExists"]);
    // Link back (tick 18): cloned again. MAC clone off (tick 21): own address, Wi-Fi still down.
    EXPECT_EQ(lower(run.at(19)["adapterAddress"]), kWifiMac);
    EXPECT_EQ(lower(run.at(21)["adapterAddress"]), kAdapterMac);
    EXPECT_FALSE(run.at(21)["wifiUp"]);
    EXPECT_EQ(lower(run.at(23)["adapterAddress"]), kWifiMac);
    // Unplugged (tick 32): flag cleared, Wi-Fi up, adapter gone.
    const Json after = run.last();
    EXPECT_FALSE(after["dockExists"]);
    EXPECT_TRUE(after["wifiUp"]);
    EXPECT_TRUE(after["adapterAddress"].is_null());
    EXPECT_EQ(after["session"], "");
    EXPECT_EQ(run.config()["en0"]["action"], "up") << run.config().dump();
    EXPECT_EQ(run.settingsFile()["kUserDefaultsKeyIsDockExists"], Json(false))
        << run.settingsFile().dump();

    // The timeline names what the monitor did.
    for (const char* line :
         {"session start: ", "Wi-Fi down (en0)", "address cloned: en7", "address restored: en7",
          "Wi-Fi up (en0)", "session end: ", "written: Type=OS"})
        EXPECT_NE(run.result.output.find(line), std::string::npos) << line << "\n"
                                                                   << run.result.output;
}

INSTANTIATE_TEST_SUITE_P(Links, WholeDocking, ::testing::Values(false, true), [](const auto& info) {
    return info.param ? "NetworkNamespace" : "Simulated";
});

// The timeline tells each action once: the monitor's journal lines for the same changes (which
// come at the end of the monitor's pass, after the timeline's line) only with --journal.
TEST(SimulatorOutput, EachActionIsToldOnce) {
    for (const bool journal : {false, true}) {
        SCOPED_TRACE(journal ? "--journal" : "default");
        const test::TempDir dir;
        std::vector<std::string> arguments = {"--root", dir / "root"};
        if (journal)
            arguments.push_back("--journal");
        const auto result = test::runProgram(kSimulator, arguments);
        ASSERT_EQ(result.exitStatus, 0) << result.output << result.error;
        EXPECT_NE(result.output.find("] session start: "), std::string::npos) << result.output;
        EXPECT_NE(result.output.find("] Wi-Fi down (en0)"), std::string::npos) << result.output;
        for (const char* line :
             {"Moorline monitor ", "Dock recognised: ", "Wi-Fi taken down: ", "Address cloned: ",
              "Wi-Fi brought up: ", "Address restored: ", "Dock lost: "})
            EXPECT_EQ(result.output.find(line) != std::string::npos, journal) << line << "\n"
                                                                              << result.output;
    }
}

std::size_t countOf(const Json& records, const std::string& type) {
    return static_cast<std::size_t>(std::count_if(
        records.begin(), records.end(), [&](const Json& r) { return field(r, "Type") == type; }));
}

class AdapterAndMonitorRestarts : public ::testing::TestWithParam<bool> {};

// While docked, the adapter's device is re-created under its name between two ticks (a quick
// replug, a USB reset), and later the monitor is killed and started again by its unit.
TEST_P(AdapterAndMonitorRestarts, TheCloneIsAppliedAgainAndACrashLeavesNothingBehind) {
    const bool netns = GetParam();
    if (netns && ::geteuid() != 0 && !std::getenv("MOORLINE_REQUIRE_NETNS"))
        GTEST_SKIP() << "--netns needs root";
    test::TempDir dir;
    const SimRun run = simulate(dir,
                                scenarioWith(kDockAndLink + std::string(R"(,
                                    {"tick": 6, "event": "adapter-replug"},
                                    {"tick": 10, "event": "crash"})"),
                                             "", 12),
                                netns);
    if (run.skipped)
        GTEST_SKIP() << "network namespaces cannot be created here: " << run.result.error;
    ASSERT_EQ(run.result.exitStatus, 0) << run.result.output << run.result.error;

    // Re-created with its own address; the next tick gives it the Wi-Fi address again, and the
    // clone is verified (and recorded) once more for the new device.
    EXPECT_EQ(lower(run.at(6, "event")["adapterAddress"]), kAdapterMac);
    EXPECT_EQ(lower(run.at(6)["adapterAddress"]), kWifiMac) << run.result.output;
    EXPECT_FALSE(run.at(6)["wifiUp"]);
    // Cloned records: the first device, the re-created one, the session after the restart.
    EXPECT_EQ(countOf(run.records(), "Dock MAC address (cloned)"), 3u) << run.result.output;

    // Killed while docked and started again: before any tick, Wi-Fi is up, the adapter has its
    // own address and the dock is not marked present any more.
    const Json restarted = run.at(10, "event");
    EXPECT_TRUE(restarted["wifiUp"]) << run.result.output;
    EXPECT_EQ(lower(restarted["adapterAddress"]), kAdapterMac);
    EXPECT_FALSE(restarted["dockExists"]);
    EXPECT_EQ(restarted["config"]["en0"]["action"], "up") << restarted["config"].dump();
    EXPECT_EQ(restarted["config"]["en7"]["action"], "original") << restarted["config"].dump();
    // The dock is still attached: the first tick recognises it and clones again, under the
    // adapter's own name.
    const Json docked = run.at(10);
    EXPECT_TRUE(docked["dockExists"]);
    EXPECT_FALSE(docked["wifiUp"]);
    EXPECT_EQ(lower(docked["adapterAddress"]), kWifiMac);
    EXPECT_NE(docked["session"].get<std::string>().find("-00E04C680001"), std::string::npos)
        << docked["session"];
}

INSTANTIATE_TEST_SUITE_P(Links, AdapterAndMonitorRestarts, ::testing::Values(false, true),
                         [](const auto& info) {
                             return info.param ? "NetworkNamespace" : "Simulated";
                         });

// Variations around one docking, each checked on the states the simulator kept.
struct Variation {
    const char* name;
    std::string scenario;
    std::function<void(const SimRun&)> check;
};

void PrintTo(const Variation& variation, std::ostream* out) {
    *out << variation.name;
}

class DockingVariations : public ::testing::TestWithParam<Variation> {};

TEST_P(DockingVariations, LeavesTheExpectedState) {
    test::TempDir dir;
    const SimRun run = simulate(dir, GetParam().scenario);
    ASSERT_EQ(run.result.exitStatus, 0) << run.result.output << run.result.error;
    GetParam().check(run);
}

INSTANTIATE_TEST_SUITE_P(
    Scenarios, DockingVariations,
    ::testing::Values(
        Variation{"AutoSwitchOffAtDocking",
                  scenarioWith(kDockAndLink, R"("EnableAutoSwitch": false)"),
                  [](const SimRun& run) {
                      const Json state = run.last();
                      EXPECT_TRUE(state["dockExists"]);
                      EXPECT_TRUE(state["wifiUp"]);
                      EXPECT_EQ(lower(state["adapterAddress"]), kAdapterMac);
                      for (const Json& record : run.records())
                          EXPECT_EQ(field(record, "Description").find("A4-83"), std::string::npos);
                  }},
        Variation{"MacCloneOff", scenarioWith(kDockAndLink, R"("EnableMacClone": false)"),
                  [](const SimRun& run) {
                      const Json state = run.last();
                      EXPECT_FALSE(state["wifiUp"]);
                      EXPECT_EQ(lower(state["adapterAddress"]), kAdapterMac);
                  }},
        // The menu's own change announcement takes effect at once, between ticks.
        Variation{"MenuOptionWithoutObject",
                  scenarioWith(kDockAndLink + std::string(R"(, {"tick": 8, "event": "setting",
                               "key": "EnableAutoSwitch", "value": false})")),
                  [](const SimRun& run) {
                      EXPECT_FALSE(run.at(7)["wifiUp"]);
                      EXPECT_TRUE(run.at(8, "event")["wifiUp"]);
                      EXPECT_EQ(lower(run.at(8, "event")["adapterAddress"]), kAdapterMac);
                  }},
        // The monitor's own announcements are not re-applied; the next tick applies the change.
        Variation{"MenuOptionFromTheController",
                  scenarioWith(kDockAndLink + std::string(R"(, {"tick": 8, "event": "setting",
                               "key": "EnableAutoSwitch", "value": false,
                               "object": "BusProbeController"})")),
                  [](const SimRun& run) {
                      EXPECT_FALSE(run.at(8, "event")["wifiUp"]);
                      EXPECT_TRUE(run.at(8)["wifiUp"]);
                  }},
        // Woken up after the settings changed during sleep: applied on wake, before any tick.
        Variation{
            "WakeFromSleep",
            scenarioWith(kDockAndLink + std::string(R"(, {"tick": 8, "event": "sleep"},
                               {"tick": 8, "event": "setting", "key": "EnableMacClone",
                                "value": false, "notify": false},
                               {"tick": 8, "event": "wake"})")),
            [](const SimRun& run) {
                std::vector<std::string> addresses;
                for (const Json& state : run.all(8, "event"))
                    addresses.push_back(lower(state["adapterAddress"]));
                EXPECT_EQ(addresses, (std::vector<std::string>{kWifiMac, kWifiMac, kAdapterMac}));
            }},
        // The menu application quits: Wi-Fi and the address come back and polling stops.
        Variation{"ApplicationNotRunning",
                  scenarioWith(kDockAndLink + std::string(R"(, {"tick": 8, "event": "app-quit"},
                               {"tick": 12, "event": "dock-unplug"})")),
                  [](const SimRun& run) {
                      EXPECT_TRUE(run.at(8, "event")["wifiUp"]);
                      EXPECT_EQ(lower(run.at(8, "event")["adapterAddress"]), kAdapterMac);
                      // Idle: the unplug goes unseen, the session stays recorded as open.
                      EXPECT_TRUE(run.last()["dockExists"]);
                      EXPECT_EQ(run.at(11)["records"], run.last()["records"]);
                  }},
        // The adapter appears in the sixth refresh after the dock's arrival, when the polling
        // window has closed: the session is still polled, so the link's absence and the undock
        // are seen.
        Variation{"SessionStartsOnTheLastRefreshOfThePollingWindow",
                  scenarioWith(R"({"tick": 2, "event": "dock-plug", "adapter": false},
                                  {"tick": 7, "event": "adapter-plug"},
                                  {"tick": 14, "event": "dock-unplug"})",
                               "", 16),
                  [](const SimRun& run) {
                      EXPECT_FALSE(run.at(6)["dockExists"]);
                      EXPECT_TRUE(run.at(7)["dockExists"]);
                      EXPECT_FALSE(run.at(7)["wifiUp"]);
                      // No link for five refreshes: Wi-Fi back up.
                      EXPECT_TRUE(run.at(11)["wifiUp"]);
                      const Json after = run.last();
                      EXPECT_FALSE(after["dockExists"]);
                      EXPECT_TRUE(after["wifiUp"]);
                      EXPECT_EQ(after["session"], "");
                  }},
        // A resume that rebuilt the adapter took its address: waking applies it again at once.
        Variation{
            "WakeAfterAResumeRebuiltTheAdapter",
            scenarioWith(kDockAndLink + std::string(R"(, {"tick": 8, "event": "sleep"},
                               {"tick": 8, "event": "adapter-replug"},
                               {"tick": 8, "event": "wake"})")),
            [](const SimRun& run) {
                std::vector<std::string> addresses;
                for (const Json& state : run.all(8, "event"))
                    addresses.push_back(lower(state["adapterAddress"]));
                EXPECT_EQ(addresses, (std::vector<std::string>{kWifiMac, kAdapterMac, kWifiMac}));
                EXPECT_FALSE(run.at(8, "event")["wifiUp"]);
            }},
        // Another program brings Wi-Fi up while docked: the next tick takes it down again; no
        // network manager tells the monitor earlier.
        Variation{
            "WifiBroughtUpByAnotherProgram",
            scenarioWith(kDockAndLink +
                         std::string(R"(, {"tick": 8, "event": "wifi-external-up"})")),
            [](const SimRun& run) {
                EXPECT_TRUE(run.at(8, "event")["wifiUp"]);
                EXPECT_FALSE(run.at(8)["wifiUp"]);
                EXPECT_NE(run.result.output.find("Wi-Fi taken down again: en0"), std::string::npos)
                    << run.result.output;
                EXPECT_FALSE(run.last()["wifiUp"]);
            }},
        // Stopped while docked: the machine is left as it is without a dock.
        Variation{
            "TerminationWhileDocked",
            scenarioWith(kDockAndLink + std::string(R"(, {"tick": 8, "event": "terminate"})")),
            [](const SimRun& run) {
                EXPECT_FALSE(run.at(7)["wifiUp"]);
                const Json state = run.last();
                EXPECT_EQ(state["tick"], 8);
                EXPECT_TRUE(state["wifiUp"]);
                EXPECT_EQ(lower(state["adapterAddress"]), kAdapterMac);
                EXPECT_FALSE(state["dockExists"]);
                EXPECT_EQ(run.config()["en0"]["action"], "up");
                EXPECT_EQ(run.config()["en7"]["action"], "original");
            }}),
    [](const auto& info) { return std::string(info.param.name); });

// The dock is attached before the database knows it: polling stops, the update that brings its
// model polls again, and the session starts without the dock being plugged anew.
TEST(SimulatorScenario, DatabaseUpdateRecognisesTheDockAlreadyAttached) {
    test::TempDir dir;
    dir.writeFile("no-models/info.txt", "2024.01.01\n");
    const SimRun run =
        simulate(dir, R"({"models": "no-models", "settings": {"kUserDefaultsKeyIsAppLaunched": true,
                 "EnableAutoSwitch": true, "EnableMacClone": true}, "ticks": 14,
                 "events": [{"tick": 2, "event": "dock-plug"}, {"tick": 3, "event": "link-up"},
                            {"tick": 12, "event": "patch"}]})");
    ASSERT_EQ(run.result.exitStatus, 0) << run.result.output << run.result.error;
    // The monitor says why it knows no dock.
    EXPECT_NE(run.result.output.find("no model loaded: it names no model after the date line"),
              std::string::npos)
        << run.result.output;
    EXPECT_EQ(run.at(11)["session"], "");
    EXPECT_FALSE(run.at(11)["dockExists"]);
    // One tick to notice, as after an arrival; the next one refreshes and starts the session.
    const Json docked = run.at(13);
    EXPECT_EQ(docked["session"], "HV3100A-00E04C680001") << run.result.output;
    EXPECT_TRUE(docked["dockExists"]);
    EXPECT_FALSE(docked["wifiUp"]);
    EXPECT_EQ(lower(docked["adapterAddress"]), kWifiMac);
}

// Scenarios beside a NetworkManager of the simulator's own (--netns --networkmanager): they need
// the program and root, and where namespace tests are required a missing one is a failure.
class BesideNetworkManager : public ::testing::Test {
protected:
    void SetUp() override {
        const bool required = std::getenv("MOORLINE_REQUIRE_NETNS") != nullptr;
        if (::access("/usr/sbin/NetworkManager", X_OK) != 0) {
            if (required)
                FAIL() << "NetworkManager is required here but not installed (scripts/setup)";
            GTEST_SKIP() << "NetworkManager is not installed (Debian package network-manager)";
        }
        if (::geteuid() != 0 && !required)
            GTEST_SKIP() << "--netns needs root";
    }
};

// --netns --networkmanager: NetworkManager manages both links. Docked, it is restarted, the
// adapter's profile (which asks for the adapter's own address) is activated again, and another
// program brings Wi-Fi up; then the dock goes.
TEST_F(BesideNetworkManager, WifiStaysDownAndTheCloneStays) {
    test::TempDir dir;
    const SimRun run = simulate(dir,
                                scenarioWith(kDockAndLink + std::string(R"(,
                                    {"tick": 6, "event": "nm-restart"},
                                    {"tick": 8, "event": "nm-reconnect"},
                                    {"tick": 10, "event": "wifi-external-up"},
                                    {"tick": 12, "event": "dock-unplug"})"),
                                             "", 13),
                                true, {"--networkmanager"});
    if (run.skipped)
        GTEST_SKIP() << "network namespaces cannot be created here: " << run.result.error;
    ASSERT_EQ(run.result.exitStatus, 0) << run.result.output << run.result.error;
    const std::string& output = run.result.output;
    EXPECT_NE(output.find("Wi-Fi down (en0) through NetworkManager"), std::string::npos) << output;
    // At link-up NetworkManager activated the profile, which took the clone made while it held
    // no profile; the monitor gave it again, this time through the profile.
    EXPECT_NE(output.find("address cloned: en7 carries A4:83:E7:11:22:33 (link restarted) through "
                          "NetworkManager"),
              std::string::npos)
        << output;

    for (const auto& [tick, phase] : {std::pair{6, "event"}, {6, "tick"}, {8, "event"}}) {
        SCOPED_TRACE(std::to_string(tick) + " " + phase);
        EXPECT_FALSE(run.at(tick, phase)["wifiUp"]);
        EXPECT_EQ(lower(run.at(tick, phase)["adapterAddress"]), kWifiMac);
    }
    EXPECT_NE(output.find("NetworkManager activated en7's profile again; en7 carries "
                          "A4:83:E7:11:22:33"),
              std::string::npos)
        << output;
    EXPECT_TRUE(run.at(10, "event")["wifiUp"]);
    EXPECT_FALSE(run.at(10)["wifiUp"]);

    // Undocked: Wi-Fi back, and nothing left held with NetworkManager.
    EXPECT_TRUE(run.last()["wifiUp"]);
    EXPECT_FALSE(std::filesystem::exists(run.root + "/run/moorline/networkmanager.json"));
}

// --netns --networkmanager: the adapter (a veth, without a permanent address) is re-created
// while docked, and NetworkManager, which holds the clone in memory, gives the new device the
// Wi-Fi address at once. That address is the monitor's, not the adapter's own: the dock keeps
// its name, "config.json" keeps the adapter, and at the end the adapter has its own back.
TEST_F(BesideNetworkManager, AReplugKeepsTheAdaptersOwnAddress) {
    test::TempDir dir;
    const SimRun run = simulate(dir,
                                scenarioWith(kDockAndLink + std::string(R"(,
                                    {"tick": 6, "event": "adapter-replug"},
                                    {"tick": 10, "event": "terminate"})"),
                                             "", 10),
                                true, {"--networkmanager"});
    if (run.skipped)
        GTEST_SKIP() << "network namespaces cannot be created here: " << run.result.error;
    ASSERT_EQ(run.result.exitStatus, 0) << run.result.output << run.result.error;

    for (int tick = 6; tick <= 9; ++tick) {
        SCOPED_TRACE("tick " + std::to_string(tick));
        const Json state = run.at(tick);
        EXPECT_NE(state["session"].get<std::string>().find("-00E04C680001"), std::string::npos)
            << state["session"];
        EXPECT_EQ(state["config"]["en7"]["action"], "specify") << state["config"].dump();
        EXPECT_EQ(lower(state["config"]["en7"]["hardMac"]), kAdapterMac) << state["config"].dump();
    }
    for (const Json& record : run.records())
        EXPECT_EQ(field(record, "Unique_Dock_Name").find("A483E7112233"), std::string::npos)
            << record.dump();
    EXPECT_EQ(lower(run.last()["adapterAddress"]), kAdapterMac) << run.result.output;
    EXPECT_TRUE(run.last()["wifiUp"]);
}

TEST(SimulatorScenario, RejectsBadScenariosWithTheReason) {
    test::TempDir dir;
    for (const std::string bad : {"[]", R"({"events": [{"tick": 0, "event": "dock-plug"}]})",
                                  R"({"events": [{"tick": 1, "event": "explode"}]})",
                                  R"({"ticks": 1, "events": [{"tick": 5, "event": "wake"}]})"}) {
        const SimRun run = simulate(dir, bad);
        EXPECT_EQ(run.result.exitStatus, 2) << bad;
        EXPECT_NE(run.result.error.find("scenario.json"), std::string::npos) << run.result.error;
    }
}

} // namespace
} // namespace moorline
