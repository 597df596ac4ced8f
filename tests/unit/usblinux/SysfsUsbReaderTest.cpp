/*
 * Checks SysfsUsbReader against a small imitation of the sysfs device tree, built from files in a
 * temporary directory. Each test writes attribute files under the names the kernel uses, then
 * queries by bus number and port path for a snapshot, configuration value, strings or a HID report
 * copy. reader() makes a new object for each query, so a file changed halfway through a test is
 * seen by the next one.
 */
#include "platform/linux/SysfsUsbReader.h"
#include "tests/support/TempDir.h"
#include "tests/unit/usblinux/UsbDescriptorBytes.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace moorline {
namespace {

using testing::Bytes;

class SysfsUsbReaderTest : public ::testing::Test {
protected:
    void write(const std::string& file, const std::string& content) {
        dir_.writeFile(file, content);
    }
    void write(const std::string& file, const Bytes& bytes) {
        // Copies by iterator range, so zero bytes inside a descriptor do not end the content.
        write(file, std::string(bytes.begin(), bytes.end()));
    }
    SysfsUsbReader reader() const { return SysfsUsbReader(dir_.path()); }

    test::TempDir dir_;
};

TEST_F(SysfsUsbReaderTest, ReadsADeviceBehindAHub) {
    const Bytes device = testing::deviceDescriptor(0x0BDA, 0x8153, 2);
    const Bytes first = testing::configuration(1, 0xFF);
    const Bytes second = testing::configuration(2, 0x02);
    // Bus 2 with ports {1, 4} gives the directory 2-1.4. The file holds 18 bytes of device
    // descriptor and two configurations of 25 bytes each, 68 in all, which the reader has to
    // separate again.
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
    EXPECT_EQ(snapshot.product, "USB 10/100/1000 LAN");
    EXPECT_EQ(snapshot.speed, "5000");
    // Both flags are false because a path of two ports is neither the root hub nor a device
    // attached directly to it. The texts come back without their newline.
    EXPECT_EQ(snapshot.portFacts, (UsbPortFacts{false, false, "unknown", "hotplug"}));
    EXPECT_EQ(reader().configurationValue(2, ports), 2);
}

TEST_F(SysfsUsbReaderTest, RootHubUnconfiguredAndMissingDevices) {
    // A root hub is named after its bus alone and is queried with an empty port path. The blank
    // value stands for "not configured" and reads as 0, whereas the missing device below gives no
    // value.
    write("usb3/bConfigurationValue", "\n");
    write("usb3/descriptors", Bytes{18, 1}); // cut short

    const UsbSysfsSnapshot rootHub = reader().read(3, {});
    EXPECT_TRUE(rootHub.present);
    EXPECT_TRUE(rootHub.portFacts.rootHub);
    EXPECT_EQ(reader().configurationValue(3, {}), 0);
    // Two bytes are less than a device descriptor, so nothing is kept, yet the device still counts
    // as present. The missing product file becomes an empty string.
    EXPECT_EQ(rootHub.descriptors, UsbCachedDescriptors{});
    EXPECT_EQ(rootHub.product, "");

    const std::uint8_t ports[] = {7};
    const UsbSysfsSnapshot gone = reader().read(3, ports);
    EXPECT_FALSE(gone.present);
    EXPECT_EQ(reader().configurationValue(3, ports), std::nullopt);
}

// Strings as the kernel holds them: only the line end that sysfs adds is dropped. The
// interface strings are those of the active configuration, with each interface's current
// alternate setting; an interface without a string has no attribute.
TEST_F(SysfsUsbReaderTest, ReadsTheKernelsStringsOfTheActiveConfiguration) {
    const Bytes device = testing::deviceDescriptor(0x045E, 0x07C6, 2);
    const UsbCachedDescriptors descriptors{
        device,
        {testing::configurationOf(1, 0, {testing::interfaceDescriptor(0, 0, 0xFF, 0)}),
         testing::configurationOf(2, 7,
                                  {testing::interfaceDescriptor(0, 0, 2, 4),
                                   testing::interfaceDescriptor(1, 0, 10, 0),
                                   testing::interfaceDescriptor(1, 1, 10, 5)})}};
    write("2-3/manufacturer", "Microsoft\n");
    write("2-3/product", "Surface Dock  \n");
    write("2-3/configuration", "CDC Configuration\n");
    write("2-3:2.0/interface", "Ethernet\nControl\n");
    write("2-3:2.0/bAlternateSetting", " 0\n");
    write("2-3:2.1/interface", "Data\n");
    write("2-3:2.1/bAlternateSetting", " 1\n");
    // The query below asks for configuration 2, so this text must not appear in the result.
    write("2-3:1.0/interface", "left over from configuration 1\n");
    write("2-3:1.0/bAlternateSetting", " 0\n");

    const std::uint8_t ports[] = {3};

    UsbKernelStrings expected;
    expected.manufacturer = "Microsoft";
    expected.product = "Surface Dock  ";
    expected.configuration = "CDC Configuration";
    // Each entry is interface number, current alternate setting and text. Interface 1 is in
    // setting 1, and the newline inside the first text survives because only the final one is
    // dropped.
    expected.interfaces = {{0, 0, "Ethernet\nControl"}, {1, 1, "Data"}};
    EXPECT_EQ(reader().strings(2, ports, descriptors, 2), expected);

    // Unconfigured: only the device's own strings.
    UsbKernelStrings unconfigured;
    unconfigured.manufacturer = "Microsoft";
    unconfigured.product = "Surface Dock  ";
    EXPECT_EQ(reader().strings(2, ports, descriptors, 0), unconfigured);
    // An unknown configuration value is treated like 0.
    EXPECT_EQ(reader().strings(2, ports, descriptors, std::nullopt), unconfigured);
}

TEST_F(SysfsUsbReaderTest, FindsTheHidReportCopyAndItsDriver) {
    const Bytes report = {0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0xC0};
    write("1-4:1.2/0003:045E:07A5.0003/report_descriptor", report);
    write("1-4:1.2/0003:045E:07A5.0003/uevent", "DRIVER=hid-generic\n");
    // Creates the directory that the link points to. The link's relative target is resolved from
    // its own directory, two levels below the root.
    write("hid/drivers/hid-generic/uevent", "");
    std::filesystem::create_symlink("../../hid/drivers/hid-generic",
                                    dir_ / "1-4:1.2/0003:045E:07A5.0003/driver");
    write("1-4:1.0/bAlternateSetting", " 0\n"); // an interface without a HID device

    const std::uint8_t ports[] = {4};
    EXPECT_EQ(reader().hidReport(1, ports, 1, 2), (UsbHidReportCopy{"hid-generic", report}));
    EXPECT_EQ(reader().hidReport(1, ports, 1, 0), std::nullopt);
    // Configuration 2 would need a directory 1-4:2.2, which does not exist.
    EXPECT_EQ(reader().hidReport(1, ports, 2, 2), std::nullopt);

    // No driver bound: the copy is there, its driver unknown.
    std::filesystem::remove(dir_ / "1-4:1.2/0003:045E:07A5.0003/driver");
    // The uevent file still names hid-generic, so the empty result shows that the driver name is
    // taken from the link.
    EXPECT_EQ(reader().hidReport(1, ports, 1, 2), (UsbHidReportCopy{"", report}));
}

} // namespace
} // namespace moorline
