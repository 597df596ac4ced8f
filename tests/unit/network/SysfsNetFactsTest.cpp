#include "platform/linux/SysfsNetFacts.h"

#include "platform/NetworkToolsText.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace moorline {
namespace {

namespace fs = std::filesystem;

// A small sysfs: a PCI NIC, a USB NIC behind a hub port, a wireless card and a virtual link.
class SysfsNetFactsTest : public ::testing::Test {
protected:
    SysfsNetFactsTest() {
        const std::string pci = "sys/devices/pci0000:00/0000:00:1f.6";
        const std::string usbDevice = "sys/devices/pci0000:00/0000:00:14.0/usb2/2-1/2-1.4";
        sys.writeFile(pci + "/vendor", "0x8086\n");
        sys.writeFile("sys/devices/pci0000:00/0000:00:14.0/usb2/idVendor", "1d6b\n");
        sys.writeFile(usbDevice + "/idVendor", "0bda\n");
        sys.writeFile(usbDevice + "/product", "USB 10/100/1000 LAN\n");
        sys.writeFile(usbDevice + "/busnum", "2\n");
        sys.writeFile(usbDevice + "/devpath", "1.4\n");
        sys.writeFile(usbDevice + "/2-1.4:1.0/bInterfaceClass", "ff\n");
        fs::create_directories(sys / "sys/bus/usb");
        fs::create_directories(sys / "sys/bus/pci");
        fs::create_directory_symlink(sys / "sys/bus/usb", sys / (usbDevice + "/subsystem"));
        fs::create_directory_symlink(sys / "sys/bus/usb",
                                     sys / (usbDevice + "/2-1.4:1.0/subsystem"));
        fs::create_directory_symlink(sys / "sys/bus/pci", sys / (pci + "/subsystem"));

        netLink("eth0", pci);
        netLink("eth1", usbDevice + "/2-1.4:1.0");
        netLink("wlan0", pci);
        fs::create_directories(sys / "sys/class/net/wlan0/phy80211");
        fs::create_directories(sys / "sys/class/net/veth0");
        netLink("gone0", "sys/devices/removed");
    }

    void netLink(const std::string& name, const std::string& device) {
        fs::create_directories(sys / ("sys/class/net/" + name));
        fs::create_directory_symlink(sys / device, sys / ("sys/class/net/" + name + "/device"));
    }

    test::TempDir sys;
};

TEST_F(SysfsNetFactsTest, TellsHardwareWirelessAndUsbApart) {
    const SysfsNetFacts facts(sys / "sys/class/net");
    EXPECT_EQ(facts.facts("eth0"), (DeviceFacts{true, false, false, ""}));
    EXPECT_EQ(facts.facts("eth1"),
              (DeviceFacts{true, false, true, "USB 10/100/1000 LAN", 0x02140000}));
    EXPECT_EQ(facts.facts("wlan0"), (DeviceFacts{true, true, false, ""}));
    EXPECT_EQ(facts.facts("veth0"), DeviceFacts{});
    EXPECT_EQ(facts.facts("gone0"), DeviceFacts{}); // dangling device link
    EXPECT_EQ(facts.facts("missing"), DeviceFacts{});
    EXPECT_EQ(facts.facts("../net/eth0"), DeviceFacts{});
}

TEST(NetworkToolsText, StatusTextEndsWithTheStatusAndCarriesTheAddress) {
    const auto text =
        NetworkToolsText::interfaceStatus({"en7", "00:e0:4c:68:00:01", true, true, 1500});
    EXPECT_EQ(text, "en7: flags=<UP,BROADCAST,RUNNING,MULTICAST> mtu 1500\n"
                    "\tether 00:e0:4c:68:00:01\n"
                    "\tstatus: active\n");
    EXPECT_EQ(NetworkToolsText::etherAddress(text), "00:e0:4c:68:00:01");
    const auto down = NetworkToolsText::interfaceStatus({"en0", "", false, false, 1500});
    EXPECT_EQ(down, "en0: flags=<BROADCAST,MULTICAST> mtu 1500\n\tstatus: inactive\n");
    EXPECT_EQ(NetworkToolsText::etherAddress(down), std::nullopt);
    EXPECT_EQ(NetworkToolsText::etherAddress("\tether 00:e0:4c:68:00"), std::nullopt);
}

TEST(NetworkToolsText, UsbAttachedPortsSayWhereTheirAdapterIs) {
    EXPECT_EQ(NetworkToolsText::hardwarePorts(
                  {{"Wi-Fi", "en0", "a4:83:e7:11:22:33"},
                   {"Surface Dock GigE", "en7", "00:e0:4c:68:00:01", 0x02420000}}),
              "Hardware Port: Wi-Fi\nDevice: en0\nEthernet Address: a4:83:e7:11:22:33\n\n"
              "Hardware Port: Surface Dock GigE\nDevice: en7\n"
              "Ethernet Address: 00:e0:4c:68:00:01\nUSB Location: 0x02420000\n\n");
}

} // namespace
} // namespace moorline
