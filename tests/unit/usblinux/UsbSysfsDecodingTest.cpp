#include "platform/linux/UsbSysfsDecoding.h"
#include "tests/unit/usblinux/UsbDescriptorBytes.h"

#include <gtest/gtest.h>

namespace moorline {
namespace {

using testing::Bytes;
using testing::concat;
using testing::configuration;
using testing::deviceDescriptor;

struct PlaceCase {
    std::uint8_t bus;
    std::vector<std::uint8_t> ports;
    std::uint32_t locationID;
    std::string sysfsName;
};

TEST(UsbSysfsDecoding, LocationIDAndSysfsNameFollowTheHubTiers) {
    const PlaceCase cases[] = {
        {1, {}, 0x01000000, "usb1"},
        {1, {2}, 0x01200000, "1-2"},
        {2, {1, 4, 3}, 0x02143000, "2-1.4.3"},
        {3, {1, 2, 3, 4, 5, 6}, 0x03123456, "3-1.2.3.4.5.6"},
        // A seventh tier has no nibble left; port 16 does not fit one.
        {3, {1, 2, 3, 4, 5, 6, 7}, 0x03123456, "3-1.2.3.4.5.6.7"},
        {1, {16, 1}, 0x01F10000, "1-16.1"},
        {255, {9}, 0xFF900000, "255-9"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(usbLocationID(c.bus, c.ports), c.locationID) << c.sysfsName;
        EXPECT_EQ(usbSysfsName(c.bus, c.ports), c.sysfsName);
    }
}

TEST(UsbSysfsDecoding, SpeedTextsMapToTheFourCodes) {
    const std::pair<std::string, std::optional<std::uint8_t>> cases[] = {
        {"1.5\n", kUSBDeviceSpeedLow},
        {"12", kUSBDeviceSpeedFull},
        {"480\n", kUSBDeviceSpeedHigh},
        {"5000", kUSBDeviceSpeedSuper},
        {"10000", kUSBDeviceSpeedSuper},
        {"20000\n", kUSBDeviceSpeedSuper},
        {"", std::nullopt},
        {"unknown", std::nullopt},
        {"5000x", std::nullopt},
        {"1.5.1", std::nullopt},
    };
    for (const auto& [text, code] : cases)
        EXPECT_EQ(usbSpeedCodeFromSysfs(text), code) << text;
}

TEST(UsbSysfsDecoding, PortInformationFromSysfsFacts) {
    constexpr std::uint32_t present = kUSBPortConnected | kUSBPortEnabled;
    struct Case {
        const char* what;
        UsbPortFacts facts;
        std::uint32_t flags;
    };
    const Case cases[] = {
        {"built-in root hub",
         {true, false, "unknown\n", "", "active\n"},
         present | kUSBPortRootHub | kUSBPortRootHubBuiltIn},
        {"root hub behind a removable link",
         {true, false, "removable", "", "active"},
         present | kUSBPortRootHub},
        {"internal camera",
         {false, true, "fixed", "hardwired", "active"},
         present | kUSBPortAttachedToRootHub | kUSBPortCaptive | kUSBPortInternal},
        {"dock hub on an external port",
         {false, true, "removable", "hotplug", "active"},
         present | kUSBPortAttachedToRootHub},
        // Runtime power states set no flag: an autosuspended device is probed like an awake one.
        {"autosuspended device behind a hub",
         {false, false, "unknown", "", "suspended\n"},
         present},
        {"device whose runtime resume failed", {false, false, "unknown", "", "error"}, present},
        {"no attributes at all", {}, present},
    };
    for (const auto& c : cases)
        EXPECT_EQ(usbPortInformation(c.facts), c.flags) << c.what;
}

TEST(UsbSysfsDecoding, SplitsTheDescriptorsAttribute) {
    const Bytes device = deviceDescriptor(0x045E, 0x07C6, 2);
    const Bytes first = configuration(1, 0xFF);
    const Bytes second = configuration(2, 0x02);
    const Bytes blob = concat({device, first, second});

    EXPECT_EQ(splitUsbDescriptors(blob), (UsbCachedDescriptors{device, {first, second}}));

    // Cut inside the second configuration: only the first is kept.
    const Bytes cut(blob.begin(), blob.end() - 3);
    EXPECT_EQ(splitUsbDescriptors(cut), (UsbCachedDescriptors{device, {first}}));

    // The device announces one configuration: trailing bytes are not taken as a second.
    const Bytes oneAnnounced = concat({deviceDescriptor(1, 2, 1), first, second});
    EXPECT_EQ(splitUsbDescriptors(oneAnnounced).configurations.size(), 1u);

    // A wTotalLength shorter than a header would loop forever or overlap: the walk stops.
    Bytes zeroLength = concat({device, first});
    zeroLength[18 + 2] = 0;
    zeroLength[18 + 3] = 0;
    EXPECT_TRUE(splitUsbDescriptors(zeroLength).configurations.empty());

    EXPECT_EQ(splitUsbDescriptors(Bytes(device.begin(), device.end() - 1)), UsbCachedDescriptors{});
}

TEST(UsbSysfsDecoding, ConfigurationValueText) {
    EXPECT_EQ(usbConfigurationValue(""), 0);
    EXPECT_EQ(usbConfigurationValue("\n"), 0);
    EXPECT_EQ(usbConfigurationValue("1\n"), 1);
    EXPECT_EQ(usbConfigurationValue("255"), 255);
    EXPECT_EQ(usbConfigurationValue("256"), std::nullopt);
    EXPECT_EQ(usbConfigurationValue("-1"), std::nullopt);
    EXPECT_EQ(usbConfigurationValue("1a"), std::nullopt);
}

TEST(UsbSysfsDecoding, KernelCopyAnswersOnlyItsOwnStandardRequests) {
    const Bytes device = deviceDescriptor(0x045E, 0x07C6, 2);
    const Bytes first = configuration(1, 0xFF);
    const Bytes second = configuration(2, 0x02);
    const UsbCachedDescriptors copy{device, {first, second}};

    struct Case {
        const char* what;
        UsbSetup setup;
        std::size_t bufferSize;
        std::optional<std::uint8_t> configurationValue;
        std::optional<Bytes> answer; // nothing: the request goes to the device
    };
    const Case cases[] = {
        {"device descriptor", {0x80, 6, 0x0100, 0, 18}, 18, 1, device},
        {"first 8 bytes",
         {0x80, 6, 0x0100, 0, 8},
         64,
         1,
         Bytes(device.begin(), device.begin() + 8)},
        {"asked for more than there is", {0x80, 6, 0x0100, 0, 255}, 255, 1, device},
        {"buffer smaller than wLength",
         {0x80, 6, 0x0100, 0, 18},
         4,
         1,
         Bytes(device.begin(), device.begin() + 4)},
        {"configuration header",
         {0x80, 6, 0x0201, 0, 4},
         4,
         1,
         Bytes(second.begin(), second.begin() + 4)},
        {"whole configuration", {0x80, 6, 0x0200, 0, 0xFFFF}, 4096, 1, first},
        {"configuration past the copy", {0x80, 6, 0x0202, 0, 4}, 4, 1, std::nullopt},
        {"string descriptor", {0x80, 6, 0x0302, 0x0409, 2}, 2, 1, std::nullopt},
        {"BOS descriptor", {0x80, 6, 0x0F00, 0, 5}, 5, 1, std::nullopt},
        {"device qualifier", {0x80, 6, 0x0600, 0, 10}, 10, 1, std::nullopt},
        {"other-speed configuration", {0x80, 6, 0x0700, 0, 4}, 4, 1, std::nullopt},
        {"hub class descriptor", {0xA0, 6, 0x2900, 0, 25}, 25, 1, std::nullopt},
        {"descriptor with a language", {0x80, 6, 0x0100, 0x0409, 18}, 18, 1, std::nullopt},
        {"current configuration", {0x80, 8, 0, 0, 1}, 1, 2, Bytes{2}},
        {"unconfigured", {0x80, 8, 0, 0, 1}, 1, 0, Bytes{0}},
        {"configuration unknown", {0x80, 8, 0, 0, 1}, 1, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        Bytes buffer(c.bufferSize, 0xEE);
        std::uint32_t transferred = 12345;
        const auto result =
            answerFromKernelCopy(copy, c.configurationValue, c.setup, buffer, transferred);
        if (!c.answer) {
            EXPECT_EQ(result, std::nullopt) << c.what;
            continue;
        }
        ASSERT_EQ(result, kIOReturnSuccess) << c.what;
        ASSERT_EQ(transferred, c.answer->size()) << c.what;
        EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + transferred), *c.answer) << c.what;
        if (transferred < buffer.size()) {
            EXPECT_EQ(buffer[transferred], 0xEE) << c.what << ": wrote past the answer";
        }
    }
}

} // namespace
} // namespace moorline
