// The interface controller and the netlink adapter against real links in a private network
// namespace: a "Wi-Fi" link en0 and a dock adapter en7 whose carrier the other end of a veth
// pair controls.
#include "common/ConfigReader.h"
#include "common/MLMacAddress.h"
#include "common/MLPaths.h"
#include "common/NotificationNames.h"
#include "monitor/network/MLInterfaceController.h"
#include "platform/fake/FakeStandardDirectories.h"
#include "platform/linux/LinuxNetworkTools.h"
#include "platform/linux/NetlinkRoute.h"
#include "tests/integration/netns/MonitorOnLinks.h"
#include "tests/integration/netns/NetnsSandbox.h"
#include "tests/integration/netns/TestLinks.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <netlink/errno.h>
#include <netlink/route/link.h>

#include <fstream>
#include <functional>

namespace moorline {
namespace {

constexpr const char* kWifiMac = "a4:83:e7:11:22:33";
constexpr const char* kDockMac = "00:e0:4c:68:00:01";

using test::kernelLink;

std::vector<LinkFacts> kernelLinks() {
    return NetlinkRoute().links(nullptr).value_or(std::vector<LinkFacts>{});
}

Json readJsonFile(const std::string& path) {
    return ConfigReader(path).read().value_or(Json());
}

void writeOverrides(const std::string& dataDirectory, const Json& overrides) {
    std::ofstream(dataDirectory + "/" + LinuxNetworkTools::kOverrideFileName) << overrides.dump();
}

// A veth pair, both ends up, whose end `name` carries `address`.
void addLinkUp(test::TestLinks& links, const std::string& name, const std::string& peer,
               const std::string& address) {
    links.addVeth(name, peer);
    links.setAddress(name, address);
    links.setUp(name, true);
    links.setUp(peer, true);
}

TEST(NetworkNamespace, AutoSwitchAndMacCloneOnRealLinks) {
    test::TempDir root;
    test::runInFreshNetworkNamespace([&] {
        test::TestLinks links;
        if (!links.addDummy("en0")) {
            std::printf("note: the kernel has no dummy driver; en0 is a veth end instead\n");
        }
        links.setAddress("en0", kWifiMac);
        links.setUp("en0", true);
        addLinkUp(links, "en7", "lan7", kDockMac);

        test::MonitorOnLinks monitor(root.path());
        ASSERT_FALSE(monitor.dataDirectory.empty());
        auto& tools = monitor.tools;
        auto& controller = monitor.controller;

        // Listed, classified, cloned: en7 carries the Wi-Fi address and Wi-Fi is down.
        monitor.tick(true);
        ASSERT_EQ(controller.interfaces().size(), 1u);
        EXPECT_EQ(controller.interfaces()[0]->interfaceName(), "en7");
        ASSERT_TRUE(controller.wifiInterface());
        EXPECT_EQ(controller.wifiInterface()->interfaceName(), "en0");
        EXPECT_EQ(kernelLink("en7")->address, kWifiMac);
        EXPECT_FALSE(kernelLink("en0")->up);
        EXPECT_TRUE(kernelLink("en7")->up);
        EXPECT_EQ(monitor.adapter.currentAddress("en7"), kWifiMac);
        EXPECT_EQ(tools.addressChanges, 1);

        // The same inputs again: nothing changes on the links.
        const auto before = kernelLinks();
        tools.addressChanges = tools.upDownChanges = 0;
        monitor.tick(true);
        monitor.tick(true);
        EXPECT_EQ(tools.addressChanges + tools.upDownChanges, 0);
        EXPECT_EQ(kernelLinks(), before);

        // Carrier lost for five refreshes: Wi-Fi up, en7's own address back, one change.
        links.setUp("lan7", false);
        for (int tick = 1; tick <= 5; ++tick) {
            monitor.tick(true);
            EXPECT_EQ(kernelLink("en0")->up, tick == 5) << "tick " << tick;
        }
        monitor.tick(true);
        EXPECT_EQ(kernelLink("en7")->address, kDockMac);
        EXPECT_EQ(tools.addressChanges, 1);

        // Renamed away between the listing and its status: the refresh ends there, the
        // counter stays, one diagnostic line; the next refresh drops the interface.
        links.setUp("lan7", true);
        monitor.tick(true);
        ASSERT_EQ(controller.interfaces().size(), 1u);
        const auto record = controller.interfaces()[0];
        const auto count = record->inactiveCount();
        tools.afterListing = [&] { links.rename("en7", "gone7"); };
        ::testing::internal::CaptureStdout();
        monitor.center.post({kMLNotificationNameRefreshing, {}, {}});
        const std::string log = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        ASSERT_EQ(controller.interfaces().size(), 1u);
        EXPECT_EQ(controller.interfaces()[0], record);
        EXPECT_EQ(record->inactiveCount(), count);
        tools.afterListing = nullptr;
        monitor.center.post({kMLNotificationNameRefreshing, {}, {}});
        EXPECT_TRUE(controller.interfaces().empty());
    });
}

// Without a network manager to watch, what another program changes behind the monitor's back
// is seen at the next tick: Wi-Fi brought up by hand goes down again and the clone taken off the
// adapter is given again, with one line for each.
TEST(NetworkNamespace, LinksChangedByHandAreChangedBackAtTheNextTick) {
    test::TempDir root;
    test::runInFreshNetworkNamespace([&] {
        test::TestLinks links;
        for (const auto& [name, address] : {std::pair{"en0", kWifiMac}, {"en7", kDockMac}}) {
            addLinkUp(links, name, std::string(name) + "p", address);
        }
        test::MonitorOnLinks monitor(root.path());
        monitor.tick(true);
        ASSERT_FALSE(kernelLink("en0")->up);
        ASSERT_EQ(kernelLink("en7")->address, kWifiMac);

        links.setUp("en0", true);
        links.setAddress("en7", kDockMac);
        ::testing::internal::CaptureStdout();
        monitor.tick(true);
        const std::string log = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << log;
        EXPECT_FALSE(kernelLink("en0")->up);
        EXPECT_EQ(kernelLink("en7")->address, kWifiMac);

        monitor.tools.resetCounts();
        monitor.tick(true);
        EXPECT_EQ(monitor.tools.changes(), 0);
    });
}

TEST(NetworkNamespace, AdapterKeepsAliasesAndReportsRefusals) {
    test::TempDir root;
    test::runInFreshNetworkNamespace([&] {
        test::TestLinks links;
        links.addDummy("en0");
        links.addVeth("dockport", "dockpeer");
        links.setAddress("dockport", kDockMac);
        links.setUp("dockpeer", true);

        FakeStandardDirectories directories(root.path());
        MLPaths paths(directories);
        const std::string data = paths.configDirectory().value_or("");
        writeOverrides(data, {{"en0", "Wi-Fi"}, {"DOCKPORT", "x"}, {"dockport", "Dock LAN"}});

        std::string aliasFile;
        {
            LinuxNetworkTools adapter(data);
            // en0 is the kernel's own name, so the virtual dock port gets the next free one.
            const auto listing = adapter.listAllHardwarePorts();
            ASSERT_TRUE(listing);
            EXPECT_NE(listing->find("Hardware Port: Dock LAN\nDevice: en1\nEthernet Address: " +
                                    std::string(kDockMac) + "\n"),
                      std::string::npos)
                << *listing;
            std::string error;
            EXPECT_TRUE(adapter.setAddress("en1", "A4-83-E7-11-22-33", &error)) << error;
            EXPECT_EQ(kernelLink("dockport")->address, kWifiMac);
            EXPECT_TRUE(adapter.setInterfaceUp("en1", true, &error)) << error;
            EXPECT_NE(adapter.interfaceStatus("en1")->find("\tstatus: active\n"),
                      std::string::npos);

            // A multicast address is refused by the kernel; bad text and a missing link fail.
            EXPECT_FALSE(adapter.setAddress("en1", "01:00:5e:00:00:01", &error));
            EXPECT_FALSE(error.empty());
            EXPECT_EQ(kernelLink("dockport")->address, kWifiMac);
            EXPECT_FALSE(adapter.setAddress("en1", "not an address", nullptr));
            EXPECT_FALSE(adapter.setInterfaceUp("en9", true, nullptr));
            EXPECT_FALSE(adapter.interfaceStatus("en9"));
        }

        // A restarted adapter keeps the name even though en0 is now free.
        links.rename("en0", "wifi0");
        LinuxNetworkTools restarted(data);
        EXPECT_NE(restarted.listAllHardwarePorts()->find("Device: en1\n"), std::string::npos);
        EXPECT_EQ(restarted.currentAddress("en1"), kWifiMac);
    });
}

// Two adapters with a link, the dock's (listed first, the session's) and a second one: only the
// session's carries the Wi-Fi address, tick after tick; the other keeps its own, and
// "config.json" says so.
TEST(NetworkNamespace, OnlyTheSessionsAdapterCarriesTheWifiAddress) {
    constexpr const char* kSecondMac = "00:e0:4c:68:00:02";
    test::TempDir root;
    test::runInFreshNetworkNamespace([&] {
        test::TestLinks links;
        for (const auto& [name, address] :
             {std::pair{"en0", kWifiMac}, {"en7", kDockMac}, {"en8", kSecondMac}}) {
            addLinkUp(links, name, std::string(name) + "p", address);
        }
        test::MonitorOnLinks monitor(root.path());
        monitor.tick(true);
        ASSERT_EQ(monitor.controller.interfaces().size(), 2u);
        EXPECT_EQ(monitor.controller.interfaces()[0]->interfaceName(), "en7");
        EXPECT_FALSE(kernelLink("en0")->up);
        EXPECT_EQ(kernelLink("en7")->address, kWifiMac);
        EXPECT_EQ(kernelLink("en8")->address, kSecondMac);
        const Json config = readJsonFile(monitor.paths.configFile().value_or(""));
        EXPECT_EQ(config["en7"]["action"], "specify") << config.dump();
        EXPECT_EQ(config["en8"]["action"], "original") << config.dump();
        EXPECT_EQ(MLMacAddress(config["en8"].value("softMac", "")), MLMacAddress(kSecondMac))
            << config.dump();
        for (int tick = 0; tick < 3; ++tick)
            monitor.tick(true);
        EXPECT_EQ(kernelLink("en8")->address, kSecondMac);
    });
}

// A monitor started while an adapter without a permanent address carries an address the last
// run gave it ("config.json" records it as given): the listing shows the own address that
// "config.json" records for the adapter, not the one it carries, with or without a second link
// carrying the same address.
TEST(NetworkNamespace, AnAddressTheMonitorGaveIsNotTakenForTheAdaptersOwn) {
    test::TempDir root;
    test::runInFreshNetworkNamespace([&] {
        test::TestLinks links;
        links.addVeth("en7", "lan7");
        links.setAddress("en7", kWifiMac);
        FakeStandardDirectories directories(root.path());
        MLPaths paths(directories);
        const std::string data = paths.configDirectory().value_or("");
        writeOverrides(data, {{"en0", "Wi-Fi"}, {"en7", "Dock LAN"}});
        const std::string config = data + "/" + LinuxNetworkTools::kInterfaceConfigurationFileName;
        // Entries of the wrong shape (a file edited by hand) record nothing.
        std::ofstream(config) << R"({"en7": {"action": 5, "softMac": []}, "en8": "specify",
                                     "en9": {"action": "specify", "softMac": 7}})";
        {
            const auto listing = LinuxNetworkTools(data).listAllHardwarePorts();
            ASSERT_TRUE(listing);
            EXPECT_NE(listing->find("Device: en7\nEthernet Address: " + std::string(kWifiMac)),
                      std::string::npos)
                << *listing;
        }
        std::ofstream(config) << R"({"en0": {"action": "down"}, "en7": {"action": "specify",
                  "hardMac": "00:E0:4C:68:00:01", "softMac": "A4:83:E7:11:22:33"}})";
        const std::string own = "Device: en7\nEthernet Address: " + std::string(kDockMac) + "\n";
        {
            LinuxNetworkTools adapter(data);
            const auto listing = adapter.listAllHardwarePorts();
            ASSERT_TRUE(listing);
            EXPECT_NE(listing->find(own), std::string::npos) << *listing;
        }
        links.addVeth("en0", "en0p");
        links.setAddress("en0", kWifiMac);
        LinuxNetworkTools adapter(data);
        const auto listing = adapter.listAllHardwarePorts();
        ASSERT_TRUE(listing);
        EXPECT_NE(listing->find(own), std::string::npos) << *listing;
        EXPECT_NE(listing->find("Device: en0\nEthernet Address: " + std::string(kWifiMac)),
                  std::string::npos)
            << *listing;
    });
}

} // namespace
} // namespace moorline

namespace moorline {
namespace {

// A driver that takes a new address only while its link is down, as many do: the adapter cycles
// the link and sets the address then; the link ends up again. One that refuses even then fails
// with the reason and is not left down.
TEST(NetworkNamespace, AnAddressRefusedWhileUpIsSetAfterTheLinkWentDown) {
    test::runInFreshNetworkNamespace([&] {
        test::TestLinks links;
        links.addVeth("en7", "lan7");

        struct Case {
            const char* name;
            bool refusedWhileDown;
            const char* addressAfter;
            int refusals;
        };
        const Case cases[] = {
            {"refused while up", false, kWifiMac, 1},
            {"refused up and down", true, kDockMac, 2},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            links.setAddress("en7", kDockMac);
            links.setUp("en7", true);
            int refusals = 0;
            NetlinkRoute route([&](nl_sock* socket, rtnl_link* original, rtnl_link* change) {
                const bool up = kernelLink("en7")->up;
                if (rtnl_link_get_addr(change) && (up || c.refusedWhileDown)) {
                    ++refusals;
                    return -NLE_BUSY;
                }
                return rtnl_link_change(socket, original, change, 0);
            });
            std::string error;
            const bool set = route.setAddress("en7", {0xa4, 0x83, 0xe7, 0x11, 0x22, 0x33}, &error);
            EXPECT_EQ(set, !c.refusedWhileDown) << error;
            EXPECT_EQ(kernelLink("en7")->address, c.addressAfter);
            EXPECT_TRUE(kernelLink("en7")->up);
            EXPECT_EQ(refusals, c.refusals);
        }
    });
}

} // namespace
} // namespace moorline
