// Whole docking sequences through the session controller: the sample dock's recording on a
// replayed bus, scripted network interfaces, the real recorder writing a temporary event log.
#include "monitor/session/BusProbeController.h"

#include "common/MLConfigurationManager.h"
#include "common/MLPaths.h"
#include "common/NotificationNames.h"
#include "common/PropertyList.h"
#include "common/SettingsKeys.h"
#include "monitor/core/MLUSBDetector.h"
#include "monitor/dock/MLVarnholtDockManager.h"
#include "monitor/dock/MLVarnholtDockStation.h"
#include "monitor/eventlog/MLEventLogFile.h"
#include "monitor/eventlog/MLLogRecorder.h"
#include "monitor/network/MLInterfaceController.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeDistributedNotificationCenter.h"
#include "platform/fake/FakeNetworkTools.h"
#include "platform/fake/FakeStandardDirectories.h"
#include "platform/fake/FakeUserDefaults.h"
#include "platform/fake/FakeWorkspace.h"
#include "platform/replay/RecordedBusReader.h"
#include "platform/replay/ReplayUsbHost.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>

namespace moorline {
namespace {

using Strings = std::vector<std::string>;

constexpr const char* kWifiMac = "a4:83:e7:11:22:33";
constexpr const char* kDockMac = "00:e0:4c:68:00:01";
constexpr std::uint32_t kLaptopCamera = 0x03100000; // on the laptop's own bus
constexpr std::uint32_t kStick = 0x02412000;        // behind the dock's USB 3 hub
constexpr std::uint32_t kBroken = 0x02413000;       // behind the dock, descriptor unreadable

long count(const Strings& lines, const std::string& line) {
    return std::count(lines.begin(), lines.end(), line);
}

RecordedBus sampleDock() {
    std::string error;
    auto bus = RecordedBusReader::readFile(MOORLINE_SOURCE_DIR "/resources/buses/sample-dock.json",
                                           &error);
    EXPECT_TRUE(bus) << error;
    return bus.value_or(RecordedBus{});
}

// A copy of the dock's card reader at another place: not part of the dock's model there.
RecordedDevice cardReaderAt(std::uint32_t location) {
    for (auto device : sampleDock().devices) {
        if (device.name == "SD Card") {
            device.locationID.value = location;
            return device;
        }
    }
    ADD_FAILURE() << "no card reader in the sample recording";
    return {};
}

class SessionTest : public ::testing::Test {
public: // the event tables below drive the fixture's fakes
    SessionTest() {
        settings.reload();
        setSettings(true, true, true);
        tools.addInterface({"en0", "Wi-Fi", kWifiMac, "", true, true});
        host.addDevice(cardReaderAt(kLaptopCamera));
        recorder.startScheduledWriting();
    }

    void setSettings(bool autoSwitch, bool macClone, bool appLaunched) {
        settings.setBool(autoSwitch, kEnableAutoSwitch);
        settings.setBool(macClone, kEnableMacClone);
        settings.setBool(appLaunched, kUserDefaultsKeyIsAppLaunched);
        settings.synchronize();
    }

    // One active tick of the main loop, as the top object posts it.
    void tick() {
        center.post({kMLNotificationNameRefreshing, std::uint32_t{7}, {}});
        center.post({kMLNotificationNameWriteLog, std::uint32_t{7}, {}});
    }

    void plugDock(bool withAdapter = true) {
        for (const auto& device : sampleDock().devices)
            host.addDevice(device);
        if (withAdapter)
            plugAdapter();
    }
    void plugAdapter() {
        tools.addInterface({"en7", "USB 10/100/1000 LAN", kDockMac, "", true, true});
    }
    void unplugDock() {
        for (const auto& device : sampleDock().devices)
            host.removeDevice(device.locationID.value);
        tools.removeInterface("en7");
    }

    // The event log as "Type Connected" lines ("Type" alone where there is no direction).
    Strings records() const {
        std::ifstream in(root / "Moorline.log");
        const Json log = Json::parse(in, nullptr, false);
        Strings lines;
        if (!log.is_array())
            return lines;
        for (const auto& record : log) {
            std::string line = record.value("Type", "?");
            if (record.contains("Connected"))
                line += " " + record["Connected"].get<std::string>() + " " +
                        record.value("VID", "") + ":" + record.value("PID", "");
            lines.push_back(line);
        }
        return lines;
    }
    Json record(size_t index) const {
        std::ifstream in(root / "Moorline.log");
        return Json::parse(in, nullptr, false).at(index);
    }

    bool dockExistsInFile() const {
        std::string bytes;
        std::ifstream in(*paths.configurationFile());
        bytes.assign(std::istreambuf_iterator<char>(in), {});
        const auto values = parsePropertyList(bytes);
        return values && values->value(kUserDefaultsKeyIsDockExists, false);
    }
    std::string carried(const std::string& device) const {
        const auto link = tools.interface(device);
        return link ? (link->address.empty() ? link->hardwareAddress : link->address) : "";
    }
    bool wifiUp() const { return tools.interface("en0")->up; }
    Strings menuPosts() const {
        Strings objects;
        for (const auto& post : distributed.posts)
            if (post.name == kMLNotificationNameDidChangedMainMenuOption)
                objects.push_back(post.hasStringObject("BusProbeController") ? "controller" : "?");
        return objects;
    }

    test::TempDir root;
    FakeStandardDirectories directories{root.path()};
    MLPaths paths{directories};
    MLConfigurationManager settings{paths, MLConfigurationManager::Variant::Full};
    NotificationCenter center;
    FakeDistributedNotificationCenter distributed;
    FakeWorkspace workspace;
    FakeUserDefaults defaults;
    ReplayUsbHost host;
    FakeNetworkTools tools;
    MLUSBDetector detector;
    MLVarnholtDockManager models{
        MLVarnholtDockManager::locatorForDirectory(MOORLINE_SOURCE_DIR "/resources/models")};
    MLEventLogFile logFile{[this] { return std::optional<std::string>(root / "Moorline.log"); }};
    MLLogRecorder recorder{logFile, [] { return true; }, center};
    FakeClock clock;
    BusProbeController controller{{settings, center, distributed, workspace, defaults, host, tools,
                                   paths, detector, models, recorder, clock}};
};

TEST_F(SessionTest, StartUpClearsTheSuspendDefaultAndObservesAfterTheInterfaceController) {
    EXPECT_EQ(defaults.values, (std::map<std::string, bool>{{"BusProbeSuspended", false}}));
    ASSERT_NE(controller.busProber(), nullptr);
    // The evaluation sees the interface listed in the same tick.
    plugDock();
    tick();
    EXPECT_NE(controller.dockStation(), nullptr);
}

TEST_F(SessionTest, WholeDockingWithAutoSwitchAndMacClone) {
    tick(); // no dock
    EXPECT_EQ(controller.dockStation(), nullptr);
    EXPECT_EQ(detector.pollingCount(), 1u);
    EXPECT_TRUE(records().empty());
    EXPECT_TRUE(controller.currentOtherDevice().empty());

    plugDock();
    tick();
    const auto station = controller.dockStation();
    ASSERT_NE(station, nullptr);
    EXPECT_EQ(recorder.dockStation(), station);
    ASSERT_NE(station->interface(), nullptr);
    EXPECT_EQ(station->interface()->interfaceName(), "en7");
    EXPECT_EQ(station->uniqueDockStation(), "HV3100A-00E04C680001");
    EXPECT_TRUE(dockExistsInFile());
    EXPECT_EQ(menuPosts(), Strings{"controller"});
    EXPECT_FALSE(wifiUp());
    EXPECT_EQ(carried("en7"), kWifiMac);
    EXPECT_TRUE(controller.finishedUpdateConfigFile());
    EXPECT_TRUE(controller.finishedCloned());
    EXPECT_EQ(detector.pollingCount(), 1u); // not raised during a session
    // The laptop's own device was not "other" while no dock was recognised: it is new now.
    EXPECT_EQ(records(), (Strings{"OS", "Dock MAC address (original)", "Dock MAC address (cloned)",
                                  "Storage 1 0x045e:0x090c"}));
    EXPECT_EQ(record(1)["Description"], "00-E0-4C-68-00-01");
    EXPECT_EQ(record(2)["Description"], "A4-83-E7-11-22-33");
    EXPECT_EQ(record(3)["Unique_Dock_Name"], "HV3100A-00E04C680001");

    // Steady state: the same configuration, no commands, no records.
    tools.clearOperations();
    tick();
    EXPECT_TRUE(tools.operations().empty());
    EXPECT_EQ(records().size(), 4u);

    // A stick behind the dock comes and goes; a device whose descriptor cannot be read is
    // never recorded.
    RecordedDevice broken;
    broken.name = "Broken";
    broken.locationID.value = kBroken;
    host.addDevice(cardReaderAt(kStick));
    host.addDevice(broken);
    tick();
    EXPECT_EQ(controller.currentOtherDevice().size(), 3u);
    host.removeDevice(kStick);
    host.removeDevice(kBroken);
    tick();
    const Strings session = records();
    ASSERT_EQ(session.size(), 6u);
    EXPECT_EQ(session[4], "Storage 1 0x045e:0x090c");
    EXPECT_EQ(session[5], "Storage 0 0x045e:0x090c");

    // Undocking withdraws everything.
    unplugDock();
    tick();
    EXPECT_EQ(controller.dockStation(), nullptr);
    EXPECT_EQ(recorder.dockStation(), nullptr);
    EXPECT_FALSE(dockExistsInFile());
    EXPECT_EQ(menuPosts(), (Strings{"controller", "controller"}));
    EXPECT_TRUE(wifiUp());
    EXPECT_FALSE(controller.finishedUpdateConfigFile());
    EXPECT_FALSE(controller.finishedCloned());
    EXPECT_TRUE(controller.currentOtherDevice().empty());
    EXPECT_EQ(records().size(), 6u); // no disconnection records once the session is over
    EXPECT_EQ(detector.pollingCount(), 2u);
    for (int i = 0; i < 5; ++i)
        tick();
    EXPECT_EQ(detector.pollingCount(), MLUSBDetector::kMaxPollingCount);
}

struct DockingSettingsCase {
    const char* label;
    bool autoSwitch, macClone, appLaunched;
    Strings records;
    bool wifiUp;
    const char* adapterAddress;
};

class DockingSettingsTest : public SessionTest,
                            public ::testing::WithParamInterface<DockingSettingsCase> {};

TEST_P(DockingSettingsTest, SessionStartsButOnlyTheSettingsDecideWhatIsApplied) {
    const auto& c = GetParam();
    setSettings(c.autoSwitch, c.macClone, c.appLaunched);
    plugDock();
    tick();
    tick();
    ASSERT_NE(controller.dockStation(), nullptr);
    EXPECT_TRUE(dockExistsInFile());
    Strings expected = c.records;
    expected.push_back("Storage 1 0x045e:0x090c");
    EXPECT_EQ(records(), expected);
    EXPECT_EQ(wifiUp(), c.wifiUp);
    EXPECT_EQ(carried("en7"), c.adapterAddress);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, DockingSettingsTest,
    ::testing::Values(
        DockingSettingsCase{"auto_switch_off", false, true, true, {"OS"}, true, kDockMac},
        DockingSettingsCase{"mac_clone_off",
                            true,
                            false,
                            true,
                            {"OS", "Dock MAC address (original)"},
                            false,
                            kDockMac},
        // The adapter counts as taken into use, but nothing is applied without the application.
        DockingSettingsCase{"application_not_running",
                            true,
                            true,
                            false,
                            {"OS", "Dock MAC address (original)"},
                            true,
                            kDockMac}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(SessionTest, AutoSwitchTurnedOnLaterTakesTheAdapterAtTheNextTick) {
    setSettings(false, true, true);
    plugDock();
    tick();
    EXPECT_FALSE(controller.finishedUpdateConfigFile());
    setSettings(true, true, true);
    distributed.post(kMLNotificationNameDidChangedMainMenuOption); // from the menu-bar application
    EXPECT_FALSE(wifiUp());
    tick();
    EXPECT_TRUE(controller.finishedUpdateConfigFile());
    EXPECT_TRUE(controller.finishedCloned());
    EXPECT_EQ(records(), (Strings{"OS", "Storage 1 0x045e:0x090c", "Dock MAC address (original)",
                                  "Dock MAC address (cloned)"}));
}

TEST_F(SessionTest, CloneIsVerifiedOnlyWhenTheAdapterCarriesTheWantedAddress) {
    tools.refuseAddresses("en7");
    plugDock();
    tick();
    tick();
    EXPECT_TRUE(controller.finishedUpdateConfigFile());
    EXPECT_FALSE(controller.finishedCloned());
    EXPECT_EQ(carried("en7"), kDockMac);

    // The address arrives later (set by someone else): the next check sees it.
    tools.refuseAddresses("en7", false);
    std::string error;
    ASSERT_TRUE(tools.setAddress("en7", kWifiMac, &error)) << error;
    tick();
    EXPECT_TRUE(controller.finishedCloned());
    EXPECT_EQ(count(records(), "Dock MAC address (cloned)"), 1);
    // Verified once per session.
    tick();
    EXPECT_EQ(count(records(), "Dock MAC address (cloned)"), 1);
}

TEST_F(SessionTest, DockWithoutItsAdapterStartsNoSessionUntilTheAdapterIsListed) {
    plugDock(false);
    tick();
    tick();
    EXPECT_EQ(controller.dockStation(), nullptr);
    EXPECT_EQ(detector.pollingCount(), 2u);
    EXPECT_FALSE(dockExistsInFile());
    EXPECT_TRUE(records().empty());
    // Recognised but not in a session: the other devices are tracked without records.
    EXPECT_EQ(controller.currentOtherDevice().size(), 1u);

    plugAdapter();
    tick();
    ASSERT_NE(controller.dockStation(), nullptr);
    EXPECT_EQ(detector.pollingCount(), 2u);
    EXPECT_EQ(records(),
              (Strings{"OS", "Dock MAC address (original)", "Dock MAC address (cloned)"}));
}

// The session takes the dock's own adapter, found by its place in the dock's tree: also when it
// is named after the dock rather than as Ethernet ("Surface Dock GigE"), and when a dongle of
// the user's (named as Ethernet, outside the dock) was listed first.
TEST_F(SessionTest, TheSessionTakesTheAdapterInsideTheDocksTree) {
    constexpr std::uint32_t kDockEthernet = 0x02420000; // 045e:07c6 of the recording
    tools.addInterface(
        {"en5", "USB 10/100/1000 LAN", "00:e0:4c:00:00:55", "", true, true, 0x03200000});
    tick();
    for (const auto& device : sampleDock().devices)
        host.addDevice(device);
    tools.addInterface({"en7", "Surface Dock GigE", kDockMac, "", true, true, kDockEthernet});
    tick(); // the dock is recognised; its adapter is listed from the next refresh on
    EXPECT_EQ(controller.dockStation(), nullptr);
    tick();
    const auto station = controller.dockStation();
    ASSERT_NE(station, nullptr);
    ASSERT_NE(station->interface(), nullptr);
    EXPECT_EQ(station->interface()->interfaceName(), "en7");
    EXPECT_EQ(station->uniqueDockStation(), "HV3100A-00E04C680001");
    EXPECT_EQ(record(1)["Description"], "00-E0-4C-68-00-01") << "the before-copy record";
    EXPECT_EQ(carried("en7"), kWifiMac);
    EXPECT_EQ(carried("en5"), "00:e0:4c:00:00:55") << "only the session's adapter borrows it";
    EXPECT_FALSE(wifiUp());

    // Undocked: the adapter named after the dock is no dock interface any more.
    for (const auto& device : sampleDock().devices)
        host.removeDevice(device.locationID.value);
    tick();
    tick();
    EXPECT_EQ(controller.dockStation(), nullptr);
    ASSERT_EQ(controller.interfaceController().interfaces().size(), 1u);
    EXPECT_EQ(controller.interfaceController().interfaces()[0]->interfaceName(), "en5");
}

TEST_F(SessionTest, LostLinkBringsWifiBackAndReturningLinkTakesTheAdapterAgain) {
    plugDock();
    tick();
    ASSERT_FALSE(wifiUp());
    tools.setCarrier("en7", false);
    for (int i = 0; i < 5; ++i)
        tick();
    EXPECT_TRUE(wifiUp());
    EXPECT_EQ(carried("en7"), kDockMac);
    tools.setCarrier("en7", true);
    tick();
    EXPECT_FALSE(wifiUp());
    EXPECT_EQ(carried("en7"), kWifiMac);
    EXPECT_EQ(records().size(), 4u); // the session's records are not repeated
}

struct BetweenTicksCase {
    const char* label;
    std::function<void(SessionTest&)> event;
    bool reapplied;
};

class BetweenTicksTest : public SessionTest,
                         public ::testing::WithParamInterface<BetweenTicksCase> {};

// The application quits during a session: only events that re-apply the settings bring Wi-Fi
// back before the next tick.
TEST_P(BetweenTicksTest, ReappliesTheSettingsOnlyForOthersPostsAndWake) {
    plugDock();
    tick();
    ASSERT_FALSE(wifiUp());
    setSettings(true, true, false);
    GetParam().event(*this);
    EXPECT_EQ(wifiUp(), GetParam().reapplied);
    EXPECT_EQ(carried("en7"), GetParam().reapplied ? kDockMac : kWifiMac);
    EXPECT_NE(controller.dockStation(), nullptr); // the session stays
}

INSTANTIATE_TEST_SUITE_P(
    Events, BetweenTicksTest,
    ::testing::Values(
        BetweenTicksCase{
            "menu_option_from_application",
            [](SessionTest& t) { t.distributed.post(kMLNotificationNameDidChangedMainMenuOption); },
            true},
        BetweenTicksCase{"menu_option_other_object",
                         [](SessionTest& t) {
                             t.distributed.post(kMLNotificationNameDidChangedMainMenuOption,
                                                std::string("MenuBar"));
                         },
                         true},
        BetweenTicksCase{"own_menu_option_post",
                         [](SessionTest& t) {
                             t.distributed.post(kMLNotificationNameDidChangedMainMenuOption,
                                                std::string("BusProbeController"));
                         },
                         false},
        BetweenTicksCase{"wake", [](SessionTest& t) { t.workspace.wake(); }, true},
        BetweenTicksCase{"sleep", [](SessionTest& t) { t.workspace.sleep(); }, false}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(SessionTest, DockRemovedDuringSleepEndsTheSessionAtTheNextTick) {
    plugDock();
    tick();
    workspace.sleep();
    unplugDock();
    workspace.wake(); // re-applies the session's settings; the interface list is still old
    EXPECT_NE(controller.dockStation(), nullptr);
    tick();
    EXPECT_EQ(controller.dockStation(), nullptr);
    EXPECT_TRUE(wifiUp());
}

TEST_F(SessionTest, PatchReloadsTheModelsAndTheNextRefreshUsesThem) {
    // A model directory that starts empty, as before the first patch.
    const std::string modelDirectory = root / "models";
    std::filesystem::create_directories(modelDirectory);
    MLVarnholtDockManager patched(MLVarnholtDockManager::locatorForDirectory(modelDirectory));
    NotificationCenter ownCenter;
    FakeDistributedNotificationCenter ownDistributed;
    BusProbeController patchedController{{settings, ownCenter, ownDistributed, workspace, defaults,
                                          host, tools, paths, detector, patched, recorder, clock}};
    plugDock();
    for (int refresh = 0; refresh < 5; ++refresh)
        ownCenter.post({kMLNotificationNameRefreshing, {}, {}});
    EXPECT_EQ(patchedController.dockStation(), nullptr);
    EXPECT_FALSE(detector.needPolling()); // the unknown dock stopped polling

    ASSERT_TRUE(MLVarnholtDockManager::installSampleDatabaseIfMissing(
        MOORLINE_SOURCE_DIR "/resources/models", {modelDirectory + "/info.txt", modelDirectory}));
    ownDistributed.post(kMLNotificationNameDidUpdatePatch);
    EXPECT_EQ(patchedController.dockStation(), nullptr); // not re-evaluated until the refresh
    // Polling starts again as after an arrival, so the next ticks refresh the bus.
    EXPECT_EQ(detector.pollingCount(), 0u);
    ownCenter.post({kMLNotificationNameRefreshing, {}, {}});
    EXPECT_NE(patchedController.dockStation(), nullptr);

    // A patch without the model ends the session at the next refresh.
    std::filesystem::remove(modelDirectory + "/HV3100A.plist");
    ownDistributed.post(kMLNotificationNameDidUpdatePatch);
    EXPECT_NE(patchedController.dockStation(), nullptr);
    ownCenter.post({kMLNotificationNameRefreshing, {}, {}});
    EXPECT_EQ(patchedController.dockStation(), nullptr);
}

} // namespace
} // namespace moorline
