// The monitor beside a real NetworkManager that manages the links, in a private network
// namespace on a private system bus. veth pairs stand in for the links: en0 for the Wi-Fi
// interface (a stand-in: NetworkManager treats it as Ethernet) and en7 for the dock's adapter.
// Their peers live in a second namespace, the switch, so each link has carrier while its peer is
// up. One NetworkManager serves every step, as starting it takes seconds.
#include "common/MLMacAddress.h"
#include "platform/linux/NetworkManagerBus.h"
#include "platform/linux/NetworkManagerRecord.h"
#include "tests/integration/netns/MonitorOnLinks.h"
#include "tests/integration/netns/NetnsSandbox.h"
#include "tests/integration/netns/PeerNamespace.h"
#include "tests/integration/netns/TestLinks.h"
#include "tests/support/PrivateNetworkManager.h"
#include "tests/support/PrivateSystemBus.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

namespace moorline {
namespace {

constexpr const char* kWifiMac = "a4:83:e7:11:22:33";
constexpr const char* kDockMac = "00:e0:4c:68:00:01";
constexpr const char* kWifiUuid = "6f1c3a52-8f47-4c63-9d4e-1a2b3c4d5e01";
constexpr const char* kDockUuid = "6f1c3a52-8f47-4c63-9d4e-1a2b3c4d5e07";
constexpr auto kSettleLimit = std::chrono::seconds(10);

// The user's profiles. The dock's LAN asks NetworkManager for the adapter's own address at
// every activation, which undoes a clone made behind its back: what cloned-mac-address=permanent
// does on a real adapter. A veth has no permanent address, and for "permanent" NetworkManager
// then keeps the address the link carries, so the profile names the adapter's own address.
const std::string kWifiProfile = std::string("[connection]\nid=Wi-Fi stand-in\nuuid=") + kWifiUuid +
                                 "\ntype=ethernet\ninterface-name=en0\n\n[ipv4]\nmethod=disabled\n"
                                 "\n[ipv6]\nmethod=disabled\n";
const std::string kDockProfile = std::string("[connection]\nid=Dock LAN\nuuid=") + kDockUuid +
                                 "\ntype=ethernet\ninterface-name=en7\n\n[ethernet]\n"
                                 "cloned-mac-address=" +
                                 kDockMac +
                                 "\n\n[ipv4]\nmethod=disabled\n\n[ipv6]\nmethod=disabled\n";

std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

using test::kernelLink;

class Machine {
public:
    explicit Machine(const std::string& root) : root_(root) {}

    void plugAdapter() {
        links_.addVeth("en7", "en7p", switch_.fd());
        links_.setAddress("en7", kDockMac);
        links_.setUp("en7", true);
        switch_.links().setUp("en7p", true);
    }
    void unplugAdapter() { links_.remove("en7"); }
    void addWifi() {
        links_.addVeth("en0", "en0p", switch_.fd());
        links_.setAddress("en0", kWifiMac);
        links_.setUp("en0", true);
        switch_.links().setUp("en0p", true);
    }
    test::TestLinks& links() { return links_; }

    // A monitor process starting: the Linux adapter with NetworkManager's bus.
    test::MonitorOnLinks& startMonitor(NetworkManagerBus& bus) {
        monitor_.reset();
        monitor_ = std::make_unique<test::MonitorOnLinks>(root_);
        monitor_->adapter.useNetworkManager(bus, recordDirectory());
        return *monitor_;
    }
    // Killed: nothing is undone on the way out.
    void crashMonitor() { monitor_.reset(); }
    std::string recordDirectory() const { return root_ + "/run/moorline"; }

private:
    std::string root_;
    test::PeerNamespace switch_;
    test::TestLinks links_;
    std::unique_ptr<test::MonitorOnLinks> monitor_;
};

// What NetworkManager says about a device and the profile it runs.
struct Seen {
    bool managed = false;
    std::uint32_t state = 0;
    std::string profileUuid;
};

Seen seen(NetworkManagerBus& bus, const std::string& device) {
    Seen result;
    const auto found = bus.device(device);
    EXPECT_TRUE(found) << "NetworkManager does not know " << device;
    if (!found)
        return result;
    result.managed = found->managed;
    result.state = found->state;
    bool external = false;
    if (const auto path = bus.profileOfActive(found->activeConnection, &external))
        if (const auto profile = bus.profile(*path))
            result.profileUuid = profile->uuid;
    return result;
}

bool activated(NetworkManagerBus& bus, const std::string& device) {
    return bus.waitUntil(
        [&] {
            const auto found = bus.device(device);
            return found && found->state == NetworkManagerBus::kStateActivated;
        },
        kSettleLimit);
}

// The dock's profile activated again on the adapter, as the user or a DHCP retry does; true
// once that activation is complete.
bool reconnected(NetworkManagerBus& bus) {
    const auto adapter = bus.device("en7");
    const auto profile = bus.profileByUuid(kDockUuid);
    std::string error;
    const auto active =
        adapter && profile ? bus.activate(*profile, adapter->path, &error) : std::nullopt;
    EXPECT_TRUE(active) << error;
    return active && bus.waitUntil(
                         [&] {
                             const auto found = bus.device("en7");
                             return found && found->activeConnection == *active &&
                                    found->state == NetworkManagerBus::kStateActivated;
                         },
                         kSettleLimit);
}

// The dock's profile as NetworkManager has it from its file on disk, without changes in memory.
void expectProfileFromDisk(NetworkManagerBus& bus, const std::string& file) {
    const auto path = bus.profileByUuid(kDockUuid);
    ASSERT_TRUE(path);
    const auto profile = bus.profile(*path);
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->filename, file);
    EXPECT_FALSE(profile->unsaved);
    EXPECT_EQ(MLMacAddress(profile->assignedAddress.value_or("")).commaFormat(),
              MLMacAddress(kDockMac).commaFormat());
}

TEST(NetworkManager, HoldsWhatTheMonitorAppliedAndGetsEverythingBack) {
    if (test::PrivateNetworkManager::program().empty()) {
        if (std::getenv("MOORLINE_REQUIRE_NETNS"))
            FAIL() << "NetworkManager is required here but not installed (scripts/setup)";
        GTEST_SKIP() << "NetworkManager is not installed (Debian package network-manager)";
    }
    test::TempDir root;
    test::runInFreshNetworkNamespace([&] {
        Machine machine(root.path());
        machine.addWifi();
        machine.plugAdapter();
        test::PrivateSystemBus systemBus;
        ASSERT_TRUE(systemBus.started()) << systemBus.error();
        test::PrivateNetworkManager networkManager({"en0", "en7"});
        const std::string wifiFile = networkManager.writeProfile("wifi.nmconnection", kWifiProfile);
        const std::string dockFile = networkManager.writeProfile("dock.nmconnection", kDockProfile);
        std::string error;
        ASSERT_TRUE(networkManager.start(&error)) << error;
        auto bus = NetworkManagerBus::connectSystemBus(&error);
        ASSERT_TRUE(bus) << error;
        ASSERT_TRUE(activated(*bus, "en7"));
        ASSERT_EQ(seen(*bus, "en7").profileUuid, kDockUuid);
        // What the monitor is up against: a clone made behind NetworkManager's back is gone at
        // its next activation of the profile.
        machine.links().setAddress("en7", kWifiMac);
        ASSERT_TRUE(reconnected(*bus));
        ASSERT_EQ(kernelLink("en7")->address, kDockMac);

        auto* monitor = &machine.startMonitor(*bus);
        // NetworkManager holds both: Wi-Fi let go of, and the clone in the dock's profile,
        // which it applies at every activation; the profile's file is untouched.
        const auto holdsEverything = [&](const char* step) {
            SCOPED_TRACE(step);
            EXPECT_FALSE(kernelLink("en0")->up);
            EXPECT_FALSE(seen(*bus, "en0").managed);
            EXPECT_EQ(kernelLink("en7")->address, kWifiMac);
            EXPECT_EQ(seen(*bus, "en7").profileUuid, kDockUuid);
            const auto profile = bus->profile(bus->profileByUuid(kDockUuid).value_or("/"));
            ASSERT_TRUE(profile);
            EXPECT_TRUE(profile->unsaved);
            EXPECT_EQ(MLMacAddress(profile->assignedAddress.value_or("")).commaFormat(),
                      MLMacAddress(kWifiMac).commaFormat());
            EXPECT_EQ(bytesOf(dockFile), kDockProfile);
        };
        const auto gaveEverythingBack = [&](const char* step) {
            SCOPED_TRACE(step);
            EXPECT_TRUE(kernelLink("en0")->up);
            EXPECT_TRUE(seen(*bus, "en0").managed);
            expectProfileFromDisk(*bus, dockFile);
            EXPECT_EQ(bytesOf(wifiFile), kWifiProfile);
            EXPECT_EQ(bytesOf(dockFile), kDockProfile);
            EXPECT_FALSE(std::filesystem::exists(machine.recordDirectory() + "/" +
                                                 NetworkManagerRecord::kFileName));
        };

        // Docked: NetworkManager lets go of Wi-Fi and runs the dock's profile with the clone,
        // changed in memory only.
        monitor->tick(true);
        holdsEverything("docked");
        EXPECT_TRUE(std::filesystem::exists(machine.recordDirectory() + "/" +
                                            NetworkManagerRecord::kFileName));

        // NetworkManager restarted while docked: it keeps both, and the monitor changes nothing.
        ASSERT_TRUE(networkManager.restart(&error)) << error;
        ASSERT_TRUE(activated(*bus, "en7"));
        bus->process();
        monitor->tools.resetCounts();
        monitor->tick(true);
        EXPECT_EQ(monitor->tools.changes(), 0);
        holdsEverything("NetworkManager restarted");

        // The user reconnects the dock's profile, which asks for the adapter's own address: the
        // profile NetworkManager runs carries the clone, so the reconnection gives it again.
        // NetworkManager itself applies it: the monitor has nothing to repair.
        ASSERT_TRUE(reconnected(*bus));
        EXPECT_EQ(kernelLink("en7")->address, kWifiMac);
        monitor->tools.resetCounts();
        bus->process();
        monitor->tick(true);
        EXPECT_EQ(monitor->tools.changes(), 0);
        holdsEverything("reconnected");

        // Other programs bring Wi-Fi up and give the adapter its own address: NetworkManager's
        // signals have both changed back at once, before the next tick.
        const auto repairedAtOnce = [&](const std::function<bool()>& repaired) {
            return bus->waitUntil(
                [&] {
                    bus->process(); // as the main loop does between ticks
                    return repaired();
                },
                kSettleLimit);
        };
        machine.links().setUp("en0", true);
        EXPECT_TRUE(repairedAtOnce([] { return !kernelLink("en0")->up; }));
        machine.links().setAddress("en7", kDockMac);
        EXPECT_TRUE(repairedAtOnce([] { return kernelLink("en7")->address == kWifiMac; }));
        holdsEverything("changed behind its back");

        // Undocked: Wi-Fi back with NetworkManager, the profile as it is on disk.
        machine.unplugAdapter();
        ASSERT_TRUE(bus->waitUntil([&] { return !bus->device("en7"); }, kSettleLimit));
        monitor->tick(true);
        gaveEverythingBack("undocked");

        // Docked again, then the monitor is killed; the next one undoes what the first left.
        machine.plugAdapter();
        ASSERT_TRUE(activated(*bus, "en7"));
        monitor->tick(true);
        holdsEverything("docked again");
        machine.crashMonitor();
        monitor = &machine.startMonitor(*bus);
        EXPECT_TRUE(monitor->controller.restoreRecordedConfiguration());
        gaveEverythingBack("after a crash");
        EXPECT_EQ(kernelLink("en7")->address, kDockMac);

        // Docked, then the monitor is asked to end: everything back.
        monitor->tick(true);
        monitor->tick(true);
        holdsEverything("docked once more");
        monitor->controller.updateConfiguration(false, false, false);
        gaveEverythingBack("terminated");
        EXPECT_EQ(kernelLink("en7")->address, kDockMac);
    });
}

} // namespace
} // namespace moorline
