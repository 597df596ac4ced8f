#include "platform/linux/HardwarePortPlanner.h"

#include <gtest/gtest.h>

#include <ostream>

namespace moorline {

void PrintTo(const HardwarePortPlanner::Port& p, std::ostream* os) {
    *os << "{" << p.port.portName << ", " << p.port.device << ", " << p.port.ethernetAddress
        << ", kernel " << p.kernelName << "}";
}

namespace {

using Ports = std::vector<HardwarePortPlanner::Port>;
using Table = HardwarePortPlanner::NameTable;

const DeviceFacts kPci{true, false, false, ""};
const DeviceFacts kWireless{true, true, false, ""};
const DeviceFacts kVirtual{false, false, false, ""};
DeviceFacts usb(const std::string& product) {
    return {true, false, true, product};
}

LinkFacts link(int ifindex, const std::string& name, const std::string& permanent,
               DeviceFacts device, const std::string& current = "02:00:00:00:00:00") {
    LinkFacts l;
    l.ifindex = ifindex;
    l.kernelName = name;
    l.ethernet = true;
    l.address = current;
    l.permanentAddress = permanent;
    l.hardwareAddress = permanent;
    l.device = device;
    return l;
}

HardwarePortPlanner::Port port(const std::string& portName, const std::string& device,
                               const std::string& address, const std::string& kernel) {
    return {{portName, device, address}, kernel};
}

const std::vector<LinkFacts> kLaptop = [] {
    LinkFacts loopback = link(1, "lo", "", kVirtual, "00:00:00:00:00:00");
    loopback.ethernet = false;
    return std::vector<LinkFacts>{
        loopback,
        link(2, "enp0s31f6", "8c:16:45:00:00:01", kPci),
        link(3, "wlp2s0", "a4:83:e7:11:22:33", kWireless),
        link(4, "docker0", "", kVirtual),
        link(5, "enx00e04c680001", "00:e0:4c:68:00:01", usb("USB 10/100/1000 LAN")),
        link(6, "veth1a2b", "", kVirtual),
    };
}();

TEST(HardwarePortPlanner, NamesLaptopPortsFromLinuxFacts) {
    const auto plan = HardwarePortPlanner::plan(kLaptop, {}, {});
    EXPECT_EQ(plan.ports,
              (Ports{port("Ethernet", "en0", "8c:16:45:00:00:01", "enp0s31f6"),
                     port("Wi-Fi", "en1", "a4:83:e7:11:22:33", "wlp2s0"),
                     port("USB 10/100/1000 LAN", "en2", "00:e0:4c:68:00:01", "enx00e04c680001")}));
    EXPECT_EQ(plan.aliases, (Table{{"8c:16:45:00:00:01", "en0"},
                                   {"a4:83:e7:11:22:33", "en1"},
                                   {"00:e0:4c:68:00:01", "en2"}}));
}

TEST(HardwarePortPlanner, AliasesStayStableAndNewOnesTakeFreeNames) {
    const auto first = HardwarePortPlanner::plan(kLaptop, {}, {});
    // Wired port gone, links reordered, a second USB adapter and a second Wi-Fi card arrive.
    const std::vector<LinkFacts> later{
        link(9, "enx00e04c680002", "00:e0:4c:68:00:02", usb("AX88179")),
        link(5, "enx00e04c680001", "00:e0:4c:68:00:01", usb("USB 10/100/1000 LAN")),
        link(3, "wlp2s0", "a4:83:e7:11:22:33", kWireless),
        link(8, "wlx001122334455", "00:11:22:33:44:55", kWireless),
    };
    const auto plan = HardwarePortPlanner::plan(later, first.aliases, {});
    EXPECT_EQ(plan.ports,
              (Ports{port("Wi-Fi", "en1", "a4:83:e7:11:22:33", "wlp2s0"),
                     port("USB 10/100/1000 LAN", "en2", "00:e0:4c:68:00:01", "enx00e04c680001"),
                     port("Wi-Fi", "en3", "00:11:22:33:44:55", "wlx001122334455"),
                     port("AX88179", "en4", "00:e0:4c:68:00:02", "enx00e04c680002")}));
    EXPECT_EQ(plan.aliases.at("8c:16:45:00:00:01"), "en0"); // kept for when it returns
}

TEST(HardwarePortPlanner, UsbWifiIsNumberedAsTheMachinesOwn) {
    const std::vector<LinkFacts> links{
        link(2, "enp3s0", "8c:16:45:00:00:01", kPci),
        link(3, "wlx001122334455", "00:11:22:33:44:55", {true, true, true, "802.11ac NIC"}),
    };
    EXPECT_EQ(HardwarePortPlanner::plan(links, {}, {}).ports,
              (Ports{port("Ethernet", "en0", "8c:16:45:00:00:01", "enp3s0"),
                     port("Wi-Fi", "en1", "00:11:22:33:44:55", "wlx001122334455")}));
}

TEST(HardwarePortPlanner, KernelBsdNamesWinOverStoredAliases) {
    const Table stored{{"wlan0", "en0"}, // now taken by a kernel link
                       {"x", "eth0"},    // not a BSD name
                       {"y", "en5"},     // fine
                       {"z", "en5"}};    // duplicate of y
    const std::vector<LinkFacts> links{
        link(2, "en0", "", kVirtual, "02:00:00:00:00:0a"),
        link(3, "wlan0", "", kWireless, "02:00:00:00:00:0b"),
    };
    const auto plan = HardwarePortPlanner::plan(links, stored, {{"en0", "Wi-Fi"}});
    EXPECT_EQ(plan.ports, (Ports{port("Wi-Fi", "en0", "02:00:00:00:00:0a", "en0"),
                                 port("Wi-Fi", "en1", "02:00:00:00:00:0b", "wlan0")}));
    EXPECT_EQ(plan.aliases, (Table{{"wlan0", "en1"}, {"y", "en5"}}));
}

TEST(HardwarePortPlanner, OverridesRenameAndListVirtualLinks) {
    const Table overrides = HardwarePortPlanner::normalizedOverrides({
        {"en7", "USB 10/100/1000 LAN"},            // by kernel name, makes a veth a port
        {"8C-16-45-00-00-01", "Docking Ethernet"}, // by permanent address, any form
        {"enp9s0", "Left Port"},                   // kernel name beats the address below
        {"8c:16:45:00:00:09", "Ignored"},
    });
    LinkFacts veth = link(4, "en7", "", kVirtual, "02:11:22:33:44:55");
    veth.hardwareAddress = "02:11:22:33:44:00"; // first address seen, it now carries another
    const std::vector<LinkFacts> links{
        link(2, "enp0s31f6", "8c:16:45:00:00:01", kPci),
        link(3, "enp9s0", "8c:16:45:00:00:09", kPci),
        veth,
        link(5, "eth1", "00:e0:4c:68:00:01", usb("")),
        link(6, "eth2", "00:e0:4c:68:00:02", usb("Dock\nNIC\x01 ")),
    };
    const auto plan = HardwarePortPlanner::plan(links, {}, overrides);
    EXPECT_EQ(plan.ports, (Ports{port("Docking Ethernet", "en0", "8c:16:45:00:00:01", "enp0s31f6"),
                                 port("Left Port", "en1", "8c:16:45:00:00:09", "enp9s0"),
                                 port("Ethernet", "en2", "00:e0:4c:68:00:01", "eth1"),
                                 port("Dock NIC", "en3", "00:e0:4c:68:00:02", "eth2"),
                                 port("USB 10/100/1000 LAN", "en7", "02:11:22:33:44:00", "en7")}));
}

TEST(HardwarePortPlanner, LinksSharingAPermanentAddressGetTheirOwnNames) {
    const std::vector<LinkFacts> links{
        link(2, "eth0", "00:e0:4c:68:00:01", usb("A")),
        link(3, "eth1", "00:e0:4c:68:00:01", usb("B")),
    };
    const auto first = HardwarePortPlanner::plan(links, {}, {});
    ASSERT_EQ(first.ports.size(), 2u);
    EXPECT_EQ(first.ports[0].port.device, "en2");
    EXPECT_EQ(first.ports[1].port.device, "en3");
    EXPECT_EQ(HardwarePortPlanner::plan(links, first.aliases, {}).ports, first.ports);
}

TEST(HardwarePortPlanner, BsdNames) {
    for (const char* yes : {"en0", "en7", "en12"}) {
        EXPECT_TRUE(HardwarePortPlanner::isBsdName(yes)) << yes;
    }
    for (const char* no : {"en", "eno1", "enp0s3", "en0a", "eth0", "", "en1234567890123456"}) {
        EXPECT_FALSE(HardwarePortPlanner::isBsdName(no)) << no;
    }
}

} // namespace
} // namespace moorline
