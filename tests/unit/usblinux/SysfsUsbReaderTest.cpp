#include "platform/linux/SysfsUsbReader.h"
#include "tests/support/TempDir.h"
#include "tests/unit/usblinux/UsbDescriptorBytes.h"

#include <gtest/gtest.h>

namespace moorline {
namespace {

using testing::Bytes;

class SysfsUsbReaderTest : public ::testing::Test {
protected:
    void write(const std::string& file, const std::string& content) {
        dir_.writeFile(file, content);
    }
    void write(const std::string& file, const Bytes& bytes) {
        write(file, std::string(bytes.begin(), bytes.end()));
    }
    SysfsUsbReader reader() const { return SysfsUsbReader(dir_.path()); }

    test::TempDir dir_;
};

TEST_F(SysfsUsbReaderTest, ReadsADeviceBehindAHub) {
    const Bytes device = testing::deviceDescriptor(0x0BDA, 0x8153, 2);
    const Bytes first = testing::configuration(1, 0xFF);
    const Bytes second = testing::configuration(2, 0x02);
    write("2-1.4/descriptors", testing::concat({device, first, second}));
    write("2-1.4/bConfigurationValue", "2\n");
    write("2-1.4/product", "USB 10/100/1000 LAN\n");
    write("2-1.4/speed", "5000\n");
    write("2-1.4/removable", "unknown\n");
    write("2-1.4/port/connect_type", "hotplug\n");
    write("2-1.4/power/runtime_status", "suspended\n");

    const std::uint8_t ports[] = {1, 4};
    const UsbSysfsSnapshot snapshot = reader().read(2, ports);

    EXPECT_TRUE(snapshot.present);
    EXPECT_EQ(snapshot.descriptors, (UsbCachedDescriptors{device, {first, second}}));
    EXPECT_EQ(snapshot.configurationValue, 2);
    EXPECT_EQ(snapshot.product, "USB 10/100/1000 LAN");
    EXPECT_EQ(snapshot.speed, "5000");
    EXPECT_EQ(snapshot.portFacts, (UsbPortFacts{false, false, "unknown", "hotplug", "suspended"}));
}

TEST_F(SysfsUsbReaderTest, RootHubUnconfiguredAndMissingDevices) {
    write("usb3/bConfigurationValue", "\n");
    write("usb3/descriptors", Bytes{18, 1}); // cut short

    const UsbSysfsSnapshot rootHub = reader().read(3, {});
    EXPECT_TRUE(rootHub.present);
    EXPECT_TRUE(rootHub.portFacts.rootHub);
    EXPECT_EQ(rootHub.configurationValue, 0);
    EXPECT_EQ(rootHub.descriptors, UsbCachedDescriptors{});
    EXPECT_EQ(rootHub.product, "");

    const std::uint8_t ports[] = {7};
    const UsbSysfsSnapshot gone = reader().read(3, ports);
    EXPECT_FALSE(gone.present);
    EXPECT_EQ(gone.configurationValue, std::nullopt);
}

} // namespace
} // namespace moorline
