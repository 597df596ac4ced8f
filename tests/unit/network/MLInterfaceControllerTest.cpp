#include "monitor/network/MLInterfaceController.h"

#include "common/MLPaths.h"
#include "common/NotificationNames.h"
#include "platform/fake/FakeNetworkTools.h"
#include "platform/fake/FakeStandardDirectories.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <sys/stat.h>

namespace moorline {
namespace {

using Strings = std::vector<std::string>;

constexpr const char* kWifiMac = "a4:83:e7:11:22:33";
constexpr const char* kDockMac = "00:e0:4c:68:00:01";
constexpr const char* kWifiColon = "A4:83:E7:11:22:33";
constexpr const char* kDockColon = "00:E0:4C:68:00:01";

class InterfaceControllerTest : public ::testing::Test {
protected:
    InterfaceControllerTest() : directories(root.path()), paths(directories) {}

    void refresh() { center.post({kMLNotificationNameRefreshing, {}, {}}); }

    void addWifi() { tools.addInterface({"en0", "Wi-Fi", kWifiMac, "", true, true}); }
    void addDock(const std::string& device = "en7", const std::string& mac = kDockMac,
                 bool carrier = true) {
        tools.addInterface({device, "USB 10/100/1000 LAN", mac, "", true, carrier});
    }

    Strings dockNames() const {
        Strings names;
        for (const auto& i : controller.interfaces()) {
            names.push_back(i->interfaceName());
        }
        return names;
    }

    Json configFile() const {
        std::ifstream in(*paths.configFile());
        return Json::parse(in, nullptr, false);
    }

    // Diagnostic lines printed while running the action.
    template <class F> Strings logLines(F action) {
        ::testing::internal::CaptureStdout();
        action();
        std::istringstream out(::testing::internal::GetCapturedStdout());
        Strings lines;
        for (std::string line; std::getline(out, line);) {
            lines.push_back(line);
        }
        return lines;
    }

    test::TempDir root;
    FakeStandardDirectories directories;
    MLPaths paths;
    NotificationCenter center;
    FakeNetworkTools tools;
    MLInterfaceController controller{tools, paths, center};
};

// --- Refresh -------------------------------------------------------------------------------

struct ClassificationCase {
    const char* label;
    std::string listing;
    std::string wifi; // empty: none found
    Strings dock;
};

class ClassificationTest : public InterfaceControllerTest,
                           public ::testing::WithParamInterface<ClassificationCase> {};

std::string block(const std::string& port, const std::string& device,
                  const std::string& mac = "00:11:22:33:44:55") {
    return "Hardware Port: " + port + "\nDevice: " + device + "\nEthernet Address: " + mac + "\n\n";
}

TEST_P(ClassificationTest, ClassifiesPortsByNameAndIndex) {
    tools.setListingText(GetParam().listing);
    refresh();
    EXPECT_EQ(controller.wifiInterface() ? controller.wifiInterface()->interfaceName() : "",
              GetParam().wifi);
    EXPECT_EQ(dockNames(), GetParam().dock);
    for (const auto& i : controller.interfaces()) {
        EXPECT_EQ(i->state(), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ports, ClassificationTest,
    ::testing::Values(
        ClassificationCase{"builtin_ethernet_ignored", block("Ethernet", "en0"), "", {}},
        ClassificationCase{"ethernet_on_en5_is_dock", block("Ethernet", "en5"), "", {"en5"}},
        ClassificationCase{"wifi_on_en2_is_nothing", block("Wi-Fi", "en2"), "", {}},
        ClassificationCase{"wifi_on_en1", block("Wi-Fi", "en1"), "en1", {}},
        ClassificationCase{
            "dock_port_names",
            block("USB 10/100/1000 LAN", "en7") + block("Varnholt X", "en8") +
                block("CYUSB3610 NIC", "en9") + block("USB-C Twin-View Dock", "en10") +
                block("Thunderbolt Bridge", "bridge0") + block("usb 10/100/1000 lan", "en11"),
            "",
            {"en7", "en8", "en9", "en10"}},
        ClassificationCase{"non_en_name_can_only_be_dock",
                           block("Wi-Fi", "awdl0") + block("Ethernet", "bridge0"),
                           "",
                           {"bridge0"}},
        ClassificationCase{"first_of_two_wifi_wins",
                           block("Wi-Fi", "en1", "11:11:11:11:11:11") +
                               block("Wi-Fi", "en0", "22:22:22:22:22:22"),
                           "en1",
                           {}},
        ClassificationCase{"same_dock_name_twice_kept_once",
                           block("Ethernet", "en5") + block("Ethernet", "en5"),
                           "",
                           {"en5"}},
        // Shape of the tool's real output: a leading empty line and a trailer block.
        ClassificationCase{"preamble_trailer_and_stray_lines",
                           "\nHardware Port: Wi-Fi\nDevice: en0\nEthernet Address: "
                           "a4:83:e7:11:22:33\nno separator here\n\nHardware Port: Bluetooth "
                           "PAN\nDevice: en6\n\nHardware Port: Ethernet\nDevice: en3\nDevice: "
                           "en4\n\nVLAN Configurations\n===================\n",
                           "en0",
                           {"en4"}},
        ClassificationCase{"garbage", std::string("\0\x01::: \n\n\n: :\n", 14), "", {}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(InterfaceControllerTest, WifiIsLearnedOnceAndKept) {
    tools.setListingText(block("Wi-Fi", "en1", "11:11:11:11:11:11"));
    refresh();
    const auto first = controller.wifiInterface();
    tools.setListingText(block("Wi-Fi", "en0", "22:22:22:22:22:22"));
    refresh();
    tools.setListingText(std::nullopt); // the listing fails
    refresh();
    EXPECT_EQ(controller.wifiInterface(), first);
    EXPECT_EQ(first->hardMac().commaFormat(), "11:11:11:11:11:11");
}

TEST_F(InterfaceControllerTest, CountsInactiveObservationsAndResetsOnActive) {
    addDock("en7", kDockMac, false);
    std::vector<std::pair<std::uint64_t, int>> seen; // (count, shouldActive) per tick
    for (int tick = 0; tick < 6; ++tick) {
        refresh();
        seen.emplace_back(controller.interfaces()[0]->inactiveCount(),
                          controller.interfaces()[0]->shouldActive());
    }
    EXPECT_EQ(seen, (std::vector<std::pair<std::uint64_t, int>>{
                        {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 0}, {5, 0}}));
    tools.setCarrier("en7", true);
    refresh();
    EXPECT_EQ(controller.interfaces()[0]->inactiveCount(), 0u);
}

TEST_F(InterfaceControllerTest, RecordPersistsWhileListedAndIsRenewedAfterLeaving) {
    addDock("en7", kDockMac, false);
    refresh();
    refresh();
    const auto record = controller.interfaces()[0];
    record->updateMac(kWifiMac);
    refresh();
    EXPECT_EQ(controller.interfaces()[0], record);
    EXPECT_EQ(record->inactiveCount(), 3u);

    tools.removeInterface("en7");
    refresh();
    EXPECT_TRUE(controller.interfaces().empty());

    addDock("en7", "00:e0:4c:68:00:99", false);
    const auto countBefore = tools.statusCount();
    refresh();
    ASSERT_EQ(dockNames(), Strings{"en7"});
    const auto renewed = controller.interfaces()[0];
    EXPECT_NE(renewed, record);
    EXPECT_EQ(renewed->hardMac().commaFormat(), "00:E0:4C:68:00:99");
    EXPECT_TRUE(renewed->hasOriginalMac());
    EXPECT_EQ(renewed->inactiveCount(), 1u);
    EXPECT_EQ(tools.statusCount(), countBefore + 1);
}

TEST_F(InterfaceControllerTest, NewInterfacesAppendInOrderOfFirstAppearance) {
    addDock("en9", "00:00:00:00:00:09");
    refresh();
    addDock("en5", "00:00:00:00:00:05");
    refresh();
    EXPECT_EQ(dockNames(), (Strings{"en9", "en5"}));
}

TEST_F(InterfaceControllerTest, VanishedInterfaceEndsTheLinkChecksOfThatRefresh) {
    addDock("en5", "00:00:00:00:00:05", false);
    addDock("en7", "00:00:00:00:00:07", false);
    refresh();
    tools.setAfterListing([&] { tools.removeInterface("en5"); });
    const auto lines = logLines([&] { refresh(); });
    EXPECT_EQ(lines.size(), 1u);
    // Both stay listed for this tick; neither counter moved (en7 was never checked).
    ASSERT_EQ(dockNames(), (Strings{"en5", "en7"}));
    EXPECT_EQ(controller.interfaces()[0]->inactiveCount(), 1u);
    EXPECT_EQ(controller.interfaces()[1]->inactiveCount(), 1u);

    tools.setAfterListing(nullptr);
    refresh();
    EXPECT_EQ(dockNames(), Strings{"en7"});
    EXPECT_EQ(controller.interfaces()[0]->inactiveCount(), 2u);
}

TEST_F(InterfaceControllerTest, FailedListingDropsDockInterfacesButKeepsWifi) {
    addWifi();
    addDock();
    refresh();
    tools.setListingText(std::nullopt);
    refresh();
    EXPECT_TRUE(controller.interfaces().empty());
    ASSERT_TRUE(controller.wifiInterface());
    EXPECT_EQ(controller.wifiInterface()->interfaceName(), "en0");
}

TEST_F(InterfaceControllerTest, StopsObservingWhenDestroyed) {
    addDock();
    {
        MLInterfaceController second(tools, paths, center);
        refresh();
        EXPECT_EQ(second.interfaces().size(), 1u);
    }
    const int before = tools.listingCount();
    refresh();
    EXPECT_EQ(tools.listingCount(), before + 1); // only the fixture's controller listened
}

// --- Update --------------------------------------------------------------------------------

TEST_F(InterfaceControllerTest, WithoutWifiUpdateWritesAndRunsNothingAndSaysSoOnce) {
    addDock();
    refresh();
    const auto lines = logLines([&] {
        controller.updateConfiguration(true, true, true);
        controller.updateConfiguration(true, true, true);
    });
    EXPECT_EQ(lines.size(), 1u);
    EXPECT_TRUE(tools.operations().empty());
    EXPECT_FALSE(std::filesystem::exists(*paths.configFile()));
    EXPECT_FALSE(controller.lastState());
}

TEST_F(InterfaceControllerTest, CloneTakesWifiDownAndGivesDockTheWifiAddressOnce) {
    addWifi();
    addDock();
    refresh();
    controller.updateConfiguration(true, true, true);

    const Json expected = {
        {"en0", {{"action", "down"}}},
        {"en7", {{"action", "specify"}, {"hardMac", kDockColon}, {"softMac", kWifiColon}}}};
    EXPECT_EQ(configFile(), expected);
    EXPECT_EQ(controller.lastState(), expected);
    EXPECT_EQ(tools.operations(),
              (Strings{"en0 down", std::string("en7 ether ") + kWifiColon, "en7 down", "en7 up"}));
    EXPECT_EQ(tools.currentAddress("en7"), kWifiMac);
    EXPECT_FALSE(tools.interface("en0")->up);
    EXPECT_EQ(controller.interfaces()[0]->softMac().commaFormat(), kWifiColon);

    // Same inputs: the file is written again, nothing runs.
    std::filesystem::remove(*paths.configFile());
    tools.clearOperations();
    refresh();
    controller.updateConfiguration(true, true, true);
    EXPECT_EQ(configFile(), expected);
    EXPECT_TRUE(tools.operations().empty());
}

// A docked tick asks for the same configuration every second: unchanged bytes are not
// written again, while a file that someone else removed or changed is.
TEST_F(InterfaceControllerTest, ConfigurationFileIsWrittenOnlyWhenItsBytesChange) {
    addWifi();
    addDock();
    refresh();
    controller.updateConfiguration(true, true, true);
    const std::string path = *paths.configFile();
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    const std::string written = [&] {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    for (int tick = 0; tick < 3; ++tick) {
        refresh();
        controller.updateConfiguration(true, true, true);
    }
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "unchanged bytes were written again";

    const std::function<void()> meddlers[] = {
        [&] { std::filesystem::remove(path); },
        [&] { std::ofstream(path) << "{}"; },
        [&] { std::ofstream(path) << written << ' '; },
    };
    for (const auto& meddle : meddlers) {
        meddle();
        refresh();
        controller.updateConfiguration(true, true, true);
        std::ifstream in(path);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), written);
    }
}

TEST_F(InterfaceControllerTest, WithdrawingCloneRestoresTheOwnAddressWithOneCommand) {
    addWifi();
    addDock();
    refresh();
    controller.updateConfiguration(true, true, true);
    tools.clearOperations();

    controller.updateConfiguration(false, true, true); // clone off, auto switch still on
    EXPECT_EQ(configFile()["en7"],
              (Json{{"action", "original"}, {"hardMac", kDockColon}, {"softMac", kWifiColon}}));
    EXPECT_EQ(tools.operations(), (Strings{"en0 down", std::string("en7 ether ") + kDockColon}));
    EXPECT_EQ(tools.currentAddress("en7"), kDockMac);

    tools.clearOperations();
    refresh();
    controller.updateConfiguration(false, true, true);
    controller.updateConfiguration(false, true, true);
    EXPECT_TRUE(tools.operations().empty());
}

TEST_F(InterfaceControllerTest, OriginalEntryForAnUnclonedInterfaceRunsNothing) {
    addWifi();
    addDock();
    refresh();
    controller.updateConfiguration(false, false, false);
    EXPECT_EQ(configFile()["en7"]["action"], "original");
    EXPECT_EQ(tools.operations(), Strings{"en0 up"});
}

TEST_F(InterfaceControllerTest, UnpluggedDockLeavesOnlyWifiUp) {
    addWifi();
    addDock();
    refresh();
    controller.updateConfiguration(true, true, true);
    tools.removeInterface("en7");
    refresh();
    tools.clearOperations();
    controller.updateConfiguration(false, false, false);
    EXPECT_EQ(configFile(), (Json{{"en0", {{"action", "up"}}}}));
    EXPECT_EQ(tools.operations(), Strings{"en0 up"});
}

TEST_F(InterfaceControllerTest, DockCarryingTheWifiHardwareAddressIsLeftOut) {
    addWifi();
    addDock("en7", "A4-83-E7-11-22-33");
    addDock("en8", kDockMac);
    refresh();
    controller.updateConfiguration(true, true, true);
    EXPECT_FALSE(configFile().contains("en7"));
    EXPECT_TRUE(configFile().contains("en8"));
    EXPECT_EQ(std::count_if(tools.operations().begin(), tools.operations().end(),
                            [](const auto& op) { return op.rfind("en7", 0) == 0; }),
              0);
}

TEST_F(InterfaceControllerTest, RefusedAddressIsReportedOnceAndNotRetried) {
    addWifi();
    addDock();
    refresh();
    tools.refuseAddresses("en7");
    const auto lines = logLines([&] { controller.updateConfiguration(true, true, true); });
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("en7"), std::string::npos);
    EXPECT_EQ(tools.currentAddress("en7"), kDockMac);
    EXPECT_TRUE(controller.lastState());

    tools.clearOperations();
    controller.updateConfiguration(true, true, true);
    EXPECT_TRUE(tools.operations().empty());
}

TEST_F(InterfaceControllerTest, VanishedInterfaceDuringApplyIsReportedOncePerEntry) {
    addWifi();
    addDock();
    refresh();
    tools.removeInterface("en7");
    const auto lines = logLines([&] { controller.updateConfiguration(true, true, true); });
    EXPECT_EQ(lines.size(), 1u); // ether, down and up all failed: one line
    EXPECT_EQ(tools.operations().size(), 4u);
}

// --- What was applied no longer holds -----------------------------------------------------

// The adapter's device is re-created under its name between two refreshes: a new record, and
// the clone is applied to the new device although the configuration did not change.
TEST_F(InterfaceControllerTest, ARecreatedInterfaceIsNewAndGetsTheConfigurationAgain) {
    addWifi();
    addDock();
    refresh();
    controller.updateConfiguration(true, true, true);
    const auto record = controller.interfaces()[0];

    addDock(); // re-created: a new device, with its own address again
    tools.clearOperations();
    refresh();
    ASSERT_EQ(dockNames(), Strings{"en7"});
    EXPECT_NE(controller.interfaces()[0], record);
    EXPECT_TRUE(controller.interfaces()[0]->hasOriginalMac());
    controller.updateConfiguration(true, true, true);
    EXPECT_EQ(tools.operations(),
              (Strings{"en0 down", std::string("en7 ether ") + kWifiColon, "en7 down", "en7 up"}));
    EXPECT_EQ(tools.currentAddress("en7"), kWifiMac);

    // The same device from then on: nothing more.
    tools.clearOperations();
    refresh();
    controller.updateConfiguration(true, true, true);
    EXPECT_TRUE(tools.operations().empty());
}

TEST_F(InterfaceControllerTest, InvalidatedConfigurationIsAppliedAgainOnce) {
    addWifi();
    addDock();
    refresh();
    controller.invalidate(); // nothing applied yet: nothing to redo
    EXPECT_FALSE(controller.lastStateHolds());
    controller.updateConfiguration(true, true, true);
    EXPECT_TRUE(controller.lastStateHolds());

    tools.clearOperations();
    controller.invalidate();
    controller.updateConfiguration(true, true, true);
    controller.updateConfiguration(true, true, true);
    EXPECT_EQ(tools.operations(),
              (Strings{"en0 down", std::string("en7 ether ") + kWifiColon, "en7 down", "en7 up"}));
}

// --- What another program changes is changed back ---------------------------------------

struct DriftCase {
    const char* label;
    bool docked; // clone and Wi-Fi down applied, else the clone withdrawn
    std::function<void(FakeNetworkTools&)> change; // what another program does
    Strings repair;                                // what the next refresh runs
    const char* line = "";                         // how the line that says so begins
};

void PrintTo(const DriftCase& c, std::ostream* out) {
    *out << c.label;
}

class DriftTest : public InterfaceControllerTest,
                  public ::testing::WithParamInterface<DriftCase> {};

TEST_P(DriftTest, NextRefreshRepairsWithOneLineAndThenRests) {
    const auto& c = GetParam();
    addWifi();
    addDock();
    refresh();
    controller.updateConfiguration(true, true, true);
    if (!c.docked)
        controller.updateConfiguration(false, false, false);
    tools.clearOperations();

    c.change(tools);
    const auto lines = logLines([&] { refresh(); });
    EXPECT_EQ(tools.operations(), c.repair);
    EXPECT_EQ(lines.size(), c.repair.empty() ? 0u : 1u);
    if (!c.repair.empty() && !lines.empty()) {
        EXPECT_EQ(lines[0].rfind(c.line, 0), 0u) << lines[0];
    }

    // Repaired, or nothing to repair: the following ticks run and say nothing.
    tools.clearOperations();
    const auto later = logLines([&] {
        refresh();
        refresh();
    });
    EXPECT_TRUE(tools.operations().empty());
    EXPECT_TRUE(later.empty());
}

const std::string kCloneSteps[] = {std::string("en7 ether ") + kWifiColon, "en7 down", "en7 up"};

INSTANTIATE_TEST_SUITE_P(
    Cases, DriftTest,
    ::testing::Values(
        DriftCase{"WifiBroughtUpWhileDocked",
                  true,
                  [](FakeNetworkTools& t) { t.setUpBehindTheBack("en0", true); },
                  {"en0 down"},
                  "Wi-Fi taken down again: en0"},
        DriftCase{"CloneUndone",
                  true,
                  [](FakeNetworkTools& t) { t.setAddressBehindTheBack("en7", kDockMac); },
                  {kCloneSteps[0], kCloneSteps[1], kCloneSteps[2]},
                  "Address cloned again: en7"},
        DriftCase{
            "CloneReplacedByAnotherAddress",
            true,
            [](FakeNetworkTools& t) { t.setAddressBehindTheBack("en7", "02:00:00:00:00:01"); },
            {kCloneSteps[0], kCloneSteps[1], kCloneSteps[2]},
            "Address cloned again: en7"},
        // A network manager resetting the adapter to the address it first saw.
        DriftCase{"BorrowedAddressBackAfterRestore",
                  false,
                  [](FakeNetworkTools& t) { t.setAddressBehindTheBack("en7", kWifiMac); },
                  {std::string("en7 ether ") + kDockColon},
                  "Address restored again: en7"},
        // Not the monitor's business: Wi-Fi taken down by the user, an address of their own.
        DriftCase{"WifiTakenDownWithoutSession",
                  false,
                  [](FakeNetworkTools& t) { t.setUpBehindTheBack("en0", false); },
                  {}},
        DriftCase{
            "OtherAddressWithoutSession",
            false,
            [](FakeNetworkTools& t) { t.setAddressBehindTheBack("en7", "02:00:00:00:00:01"); },
            {}},
        DriftCase{"LinksGone",
                  true,
                  [](FakeNetworkTools& t) {
                      t.removeInterface("en0");
                      t.setAddressBehindTheBack("en7", kDockMac);
                      t.removeInterface("en7");
                  },
                  {}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(InterfaceControllerTest, NothingIsKeptBeforeAConfigurationWasApplied) {
    addWifi();
    addDock();
    refresh();
    tools.setUpBehindTheBack("en0", false);
    refresh();
    EXPECT_TRUE(tools.operations().empty());
}

// A network manager's signal: the change is repaired at once, not at the next tick.
TEST_F(InterfaceControllerTest, AChangeTheToolsReportIsRepairedAtOnce) {
    addWifi();
    addDock();
    refresh();
    controller.updateConfiguration(true, true, true);
    tools.clearOperations();
    ASSERT_NE(tools.listener(), nullptr);
    tools.setUpBehindTheBack("en0", true);
    tools.announceChange();
    EXPECT_EQ(tools.operations(), Strings{"en0 down"});
    EXPECT_FALSE(tools.interface("en0")->up);
}

TEST_F(InterfaceControllerTest, ARefusedRepairIsReportedOnceAndNotRetried) {
    addWifi();
    addDock();
    refresh();
    controller.updateConfiguration(true, true, true);
    tools.refuseAddresses("en7");
    tools.setAddressBehindTheBack("en7", kDockMac);
    tools.clearOperations();
    const auto lines = logLines([&] {
        for (int tick = 0; tick < 5; ++tick)
            refresh();
    });
    EXPECT_EQ(lines.size(), 2u); // what changed, and the refusal
    EXPECT_EQ(std::count(tools.operations().begin(), tools.operations().end(), kCloneSteps[0]), 1);

    // A new configuration is tried afresh.
    tools.refuseAddresses("en7", false);
    controller.updateConfiguration(false, true, true);
    controller.updateConfiguration(true, true, true);
    EXPECT_EQ(tools.currentAddress("en7"), kWifiMac);
}

// Another program that undoes the change at every tick is not fought for ever.
TEST_F(InterfaceControllerTest, AChangeUndoneAgainAndAgainIsGivenUpAfterAFewRepairs) {
    addWifi();
    addDock();
    refresh();
    controller.updateConfiguration(true, true, true);
    tools.clearOperations();
    const auto lines = logLines([&] {
        for (int tick = 0; tick < 8; ++tick) {
            tools.setUpBehindTheBack("en0", true);
            refresh();
        }
    });
    EXPECT_EQ(tools.operations(), (Strings{"en0 down", "en0 down", "en0 down"}));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NE(lines.back().find("keeps being changed"), std::string::npos) << lines.back();

    // Repairs far enough apart are each made.
    controller.updateConfiguration(false, false, false);
    controller.updateConfiguration(true, true, true);
    tools.clearOperations();
    for (int round = 0; round < 4; ++round) {
        tools.setUpBehindTheBack("en0", true);
        for (int tick = 0; tick < 10; ++tick)
            refresh();
    }
    EXPECT_EQ(tools.operations().size(), 4u);
}

// --- Start after a run that did not restore the network -----------------------------------

struct RestoreCase {
    const char* label;
    std::string recorded; // "config.json" as the earlier run left it; empty: no file
    std::string carried;  // the address en7 carries; empty: no en7
    Strings operations;   // what the restore runs
    Json configAfter;     // null: the file is left as it was
};

class RestoreTest : public InterfaceControllerTest,
                    public ::testing::WithParamInterface<RestoreCase> {};

TEST_P(RestoreTest, UndoesOnlyWhatTheEarlierRunLeftApplied) {
    const auto& c = GetParam();
    addWifi();
    if (!c.carried.empty()) {
        addDock();
        tools.setAddress("en7", c.carried, nullptr);
        tools.clearOperations();
    }
    if (!c.recorded.empty())
        std::ofstream(*paths.configFile()) << c.recorded;

    EXPECT_EQ(controller.restoreRecordedConfiguration(), !c.operations.empty());
    EXPECT_EQ(tools.operations(), c.operations);
    if (c.configAfter.is_null()) {
        std::ifstream in(*paths.configFile());
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.recorded);
        EXPECT_FALSE(controller.lastState());
    } else {
        EXPECT_EQ(configFile(), c.configAfter);
        EXPECT_EQ(controller.lastState(), c.configAfter);
    }
}

const std::string kCloned = std::string(R"({"en0": {"action": "down"}, "en7": {"action": "specify",
    "hardMac": ")") + kDockColon +
                            R"(", "softMac": ")" + kWifiColon + R"("}})";
const std::string kStopped = std::string(R"({"en0": {"action": "up"}, "en7": {"action": "original",
    "hardMac": ")") + kDockColon +
                             R"(", "softMac": ")" + kWifiColon + R"("}})";
const Json kWifiUpOnly = {{"en0", {{"action", "up"}}}};
const Json kRestored = {
    {"en0", {{"action", "up"}}},
    {"en7", {{"action", "original"}, {"hardMac", kDockColon}, {"softMac", kWifiColon}}}};

INSTANTIATE_TEST_SUITE_P(
    Cases, RestoreTest,
    ::testing::Values(
        RestoreCase{"ClonedAndWifiDown",
                    kCloned,
                    kWifiMac,
                    {"en0 up", std::string("en7 ether ") + kDockColon},
                    kRestored},
        RestoreCase{"AdapterAlreadyBackToItsOwn", kCloned, kDockMac, {"en0 up"}, kWifiUpOnly},
        RestoreCase{"AdapterGone", kCloned, "", {"en0 up"}, kWifiUpOnly},
        // Someone else's address on the adapter is not ours to take back.
        RestoreCase{
            "AdapterCarriesAnotherAddress", kCloned, "02:00:00:00:00:01", {"en0 up"}, kWifiUpOnly},
        // An orderly stop left nothing to undo.
        RestoreCase{"StoppedInOrder", kStopped, kDockMac, {}, Json()},
        // Ended while giving the address back.
        RestoreCase{"EndedWhileRestoring",
                    kStopped,
                    kWifiMac,
                    {"en0 up", std::string("en7 ether ") + kDockColon},
                    kRestored},
        RestoreCase{"NoFile", "", kWifiMac, {}, Json()},
        RestoreCase{"NotAnObject", "[1, 2]", kWifiMac, {}, Json()},
        RestoreCase{"EntriesOfTheWrongShape",
                    R"({"version": {"action": "down"}, "en0": "down", "en7": {"action": 1}})",
                    kWifiMac,
                    {},
                    Json()}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace moorline
