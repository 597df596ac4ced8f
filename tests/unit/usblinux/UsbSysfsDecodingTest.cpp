/*
 * Checks the functions that turn sysfs texts and the kernel's copy of USB descriptors into
 * location IDs, speed codes, port flags and answers to control requests. Inputs are passed in
 * directly, mostly as tables of cases, so neither files nor devices are involved. Descriptor bytes
 * come from the shared builders, and describedDevice() supplies the device used by both the
 * interface and the string lookups. Where a result is optional, an empty one means that the input
 * gives no usable value or that the copy cannot answer.
 */
#include "platform/linux/UsbSysfsDecoding.h"
#include "tests/unit/usblinux/UsbDescriptorBytes.h"

#include <gtest/gtest.h>

namespace moorline {
namespace {

using testing::Bytes;
using testing::concat;
using testing::configuration;
using testing::deviceDescriptor;

// `ports` runs from the root hub outwards and is empty for the root hub itself.
struct PlaceCase {
    std::uint8_t bus;
    std::vector<std::uint8_t> ports;
    std::uint32_t locationID;
    std::string sysfsName;
};

// The bus number fills the top byte and each tier adds one hex digit from the left: bus 2 with
// ports 1, 4, 3 gives 0x02143000. Port 16 is capped at F. A seventh tier is dropped from the ID
// but kept in the name, so the two bus 3 rows share 0x03123456 and only their sysfs names tell
// them apart.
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
    // The newline is optional, but the whole text has to be a known speed: "5000x" is refused, not
    // read as 5000. The three rates from 5000 upwards share one code.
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
    // Set in each expected value, even when no attribute is known.
    constexpr std::uint32_t present = kUSBPortConnected | kUSBPortEnabled;
    struct Case {
        const char* what;
        UsbPortFacts facts;
        std::uint32_t flags;
    };
    // The facts are root hub, attached to the root hub, the `removable` text and the connect type.
    // A root hub counts as built in unless its link is removable; a fixed, hardwired device gets
    // both the captive and the internal flag.
    const Case cases[] = {
        {"built-in root hub",
         {true, false, "unknown\n", ""},
         present | kUSBPortRootHub | kUSBPortRootHubBuiltIn},
        {"root hub behind a removable link",
         {true, false, "removable", ""},
         present | kUSBPortRootHub},
        {"internal camera",
         {false, true, "fixed", "hardwired"},
         present | kUSBPortAttachedToRootHub | kUSBPortCaptive | kUSBPortInternal},
        {"dock hub on an external port",
         {false, true, "removable", "hotplug"},
         present | kUSBPortAttachedToRootHub},
        // Nothing says Suspended: a runtime-suspended device is probed like an awake one.
        {"device behind a hub", {false, false, "unknown", ""}, present},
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
    // The cut leaves 22 of the second configuration's 25 bytes, and a partial configuration is
    // dropped whole.
    EXPECT_EQ(splitUsbDescriptors(cut), (UsbCachedDescriptors{device, {first}}));

    // The device announces one configuration: trailing bytes are not taken as a second.
    const Bytes oneAnnounced = concat({deviceDescriptor(1, 2, 1), first, second});
    EXPECT_EQ(splitUsbDescriptors(oneAnnounced).configurations.size(), 1u);

    // A wTotalLength shorter than a header would loop forever or overlap: the walk stops.
    Bytes zeroLength = concat({device, first});
    // The first configuration starts right after the 18-byte device descriptor, and its
    // wTotalLength is at offsets 2 and 3.
    zeroLength[18 + 2] = 0;
    zeroLength[18 + 3] = 0;
    EXPECT_TRUE(splitUsbDescriptors(zeroLength).configurations.empty());

    // With 17 of 18 bytes there is no device descriptor, so the result is empty throughout.
    EXPECT_EQ(splitUsbDescriptors(Bytes(device.begin(), device.end() - 1)), UsbCachedDescriptors{});
}

// Empty text means unconfigured and gives 0, while text that is not a number from 0 to 255 gives
// no value. 256 must not wrap round to 0, which would look like an unconfigured device.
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
        // The fields are bmRequestType, bRequest, wValue, wIndex and wLength. For a descriptor
        // request the high byte of wValue is the type and the low byte the index, counted from 0:
        // 0x0201 asks for the second configuration, whose own value is 2.
        UsbSetup setup;
        std::size_t bufferSize;
        std::optional<std::uint8_t> configurationValue;
        std::optional<Bytes> answer; // nothing: the request goes to the device
    };
    // An answer is as long as the smallest of wLength, the buffer and the descriptor. Asking for
    // 18 bytes with a buffer of 4 gives 4; asking for 0xFFFF with a buffer of 4096 gives the 25
    // bytes the configuration has.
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
        // The filler makes a write beyond the answer visible, and the odd start value of
        // `transferred` shows up if the function leaves the count unset.
        Bytes buffer(c.bufferSize, 0xEE);
        std::uint32_t transferred = 12345;
        const auto result =
            answerFromKernelCopy(copy, c.configurationValue, c.setup, buffer, transferred);
        if (!c.answer) {
            EXPECT_EQ(result, std::nullopt) << c.what;
            continue;
        }
        ASSERT_EQ(result, kIOReturnSuccess) << c.what;
        // An ASSERT, because the next line uses the count as an offset into the buffer and a wrong
        // one could point past its end.
        ASSERT_EQ(transferred, c.answer->size()) << c.what;
        EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + transferred), *c.answer) << c.what;
        // An answer that fills the buffer has no filler byte after it to look at.
        if (transferred < buffer.size()) {
            EXPECT_EQ(buffer[transferred], 0xEE) << c.what << ": wrote past the answer";
        }
    }
}

// A string descriptor as a device sends it: header, then the UTF-16LE code units.
Bytes stringDescriptor(std::u16string_view text) {
    // The length byte counts the two header bytes as well: 9 characters give 20. 126 units give
    // 254, while 127 would need 256, more than one byte can hold. A surrogate pair counts as two
    // units.
    Bytes bytes = {static_cast<std::uint8_t>(2 + 2 * text.size()), 3};
    for (char16_t unit : text) {
        bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    return bytes;
}

TEST(UsbSysfsDecoding, StringDescriptorFromTheKernelsText) {
    struct Case {
        const char* what;
        std::string text; // as sysfs holds it (UTF-8)
        std::optional<Bytes> descriptor;
    };
    // Malformed UTF-8 gives no descriptor at all, not one with replacement characters. In the
    // surrogate pair case 125 letters plus two units make 127, one too many. The NUL case passes
    // its length explicitly, since the literal alone would end after "a".
    const Case cases[] = {
        {"ASCII", "Microsoft", stringDescriptor(u"Microsoft")},
        {"blanks at the end belong to the string", "Dock  ", stringDescriptor(u"Dock  ")},
        {"two-byte characters", "Ger\xC3\xA4t", stringDescriptor(u"Ger\u00E4t")},
        {"three-byte characters", "\xE2\x82\xAC 5", stringDescriptor(u"\u20AC 5")},
        {"beyond the BMP: a surrogate pair", "\xF0\x9F\x98\x80", stringDescriptor(u"\xD83D\xDE00")},
        {"126 code units fill a descriptor", std::string(126, 'A'),
         stringDescriptor(std::u16string(126, u'A'))},
        {"127 do not", std::string(127, 'A'), std::nullopt},
        {"a surrogate pair does not fit in the last unit",
         std::string(125, 'A') + "\xF0\x9F\x98\x80", std::nullopt},
        {"empty", "", std::nullopt},
        {"cut-off sequence", "Ger\xC3", std::nullopt},
        {"stray continuation byte", "\x80", std::nullopt},
        {"overlong form", "\xC0\xAF", std::nullopt},
        {"encoded surrogate", "\xED\xA0\x80", std::nullopt},
        {"above U+10FFFF", "\xF4\x90\x80\x80", std::nullopt},
        {"NUL, where the kernel's conversion stops", std::string("a\0b", 3), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(usbStringDescriptor(c.text), c.descriptor) << c.what;
}

TEST(UsbSysfsDecoding, KernelStringLanguageFromTheLanguageTable) {
    struct Case {
        const char* what;
        IOReturn status;
        Bytes answer;
        std::optional<std::uint16_t> language;
    };
    // Two kinds of failure are kept apart. A table that was read but holds no usable ID falls back
    // to 0x0409; a failed request, a single byte or a bLength of 0 gives no language. Only bytes
    // within both bLength and the answer count: {8, 3, 7, 4} still holds one whole ID, while a
    // bLength of 3 leaves half of one.
    const Case cases[] = {
        {"English", kIOReturnSuccess, {4, 3, 0x09, 0x04}, 0x0409},
        {"the first of several", kIOReturnSuccess, {6, 3, 0x07, 0x04, 0x09, 0x04}, 0x0407},
        {"bLength longer than the answer", kIOReturnSuccess, {8, 3, 0x07, 0x04}, 0x0407},
        {"bLength cuts the only ID", kIOReturnSuccess, {3, 3, 0x07, 0x04}, 0x0409},
        {"no ID listed", kIOReturnSuccess, {2, 3}, 0x0409},
        {"another descriptor type", kIOReturnSuccess, {4, 2, 0x07, 0x04}, 0x0409},
        {"bLength 0", kIOReturnSuccess, {0, 3, 0x07, 0x04}, std::nullopt},
        {"one byte", kIOReturnSuccess, {4}, std::nullopt},
        {"stalled", kIOUSBPipeStalled, {}, std::nullopt},
        {"timed out", kIOUSBTransactionTimeout, {}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(usbKernelStringLanguage(c.status, c.answer), c.language) << c.what;
}

// Device descriptor: iManufacturer 1, iProduct 2, no serial number. Configuration 2: string 7,
// interface 0 with string 4, interface 1 with none in setting 0 and string 5 in setting 1.
UsbCachedDescriptors describedDevice() {
    // Configuration 1 carries no string indexes, so a lookup while it is active can find only the
    // device's own strings.
    return {deviceDescriptor(0x045E, 0x07C6, 2),
            {configuration(1, 0xFF),
             testing::configurationOf(2, 7,
                                      {testing::interfaceDescriptor(0, 0, 2, 4),
                                       testing::interfaceDescriptor(1, 0, 10, 0),
                                       testing::interfaceDescriptor(1, 1, 10, 5)})}};
}

TEST(UsbSysfsDecoding, InterfacesOfAConfiguration) {
    // The list is in descriptor order, so position 1 holds the configuration whose value is 2.
    const Bytes config = describedDevice().configurations[1];
    // Interface 1 has two alternate settings but is listed once.
    EXPECT_EQ(usbInterfaceNumbers(config), (std::vector<std::uint8_t>{0, 1}));
    EXPECT_EQ(usbInterfaceStringIndex(config, 0, 0), 4);
    // 0 means that the setting exists without a string; a missing setting or interface gives no
    // value.
    EXPECT_EQ(usbInterfaceStringIndex(config, 1, 0), 0);
    EXPECT_EQ(usbInterfaceStringIndex(config, 1, 1), 5);
    EXPECT_EQ(usbInterfaceStringIndex(config, 1, 2), std::nullopt);
    EXPECT_EQ(usbInterfaceStringIndex(config, 2, 0), std::nullopt);

    // Only descriptors wholly inside wTotalLength count.
    Bytes cut = config;
    // The configuration is 36 bytes long, so 35 cuts the last descriptor, setting 1 of interface
    // 1. The interface is still listed because its setting 0 remains whole.
    cut[2] = static_cast<std::uint8_t>(cut.size() - 1);
    EXPECT_EQ(usbInterfaceStringIndex(cut, 1, 1), std::nullopt);
    EXPECT_EQ(usbInterfaceNumbers(cut), (std::vector<std::uint8_t>{0, 1}));
    // A zero length ends the walk instead of looping.
    Bytes zero = config;
    // Offset 9 is the length byte of the first interface descriptor, just after the 9-byte
    // configuration header.
    zero[9] = 0;
    EXPECT_TRUE(usbInterfaceNumbers(zero).empty());
    EXPECT_TRUE(usbInterfaceNumbers(Bytes{9, 2}).empty());
}

TEST(UsbSysfsDecoding, KernelStringTextByIndex) {
    const UsbCachedDescriptors descriptors = describedDevice();
    UsbKernelStrings strings;
    strings.manufacturer = "Microsoft";
    strings.product = "Surface Dock GigE";
    strings.configuration = "CDC";
    // Interface number, current alternate setting and text, the setting being what ties "Data" to
    // string index 5.
    strings.interfaces = {{0, 0, "Control"}, {1, 1, "Data"}};

    struct Case {
        const char* what;
        std::optional<std::uint8_t> configurationValue;
        std::uint8_t index;
        std::optional<std::string> text;
    };
    // The index is first matched against the descriptors to find what it names, and then the
    // kernel's text for that is returned. Index 5 belongs to interface 1 in setting 1, hence
    // "Data". Manufacturer and product belong to the device and need no configuration; index 7 is
    // found only while configuration 2 is active.
    const Case cases[] = {
        {"manufacturer", 2, 1, "Microsoft"},
        {"product, unconfigured", 0, 2, "Surface Dock GigE"},
        {"active configuration", 2, 7, "CDC"},
        {"interface", 2, 4, "Control"},
        {"interface in its current setting", 2, 5, "Data"},
        {"configuration string of another configuration", 1, 7, std::nullopt},
        {"interface strings need the active configuration", std::nullopt, 4, std::nullopt},
        {"an index nothing names", 2, 3, std::nullopt},
        {"the language table", 2, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(usbKernelStringText(strings, descriptors, c.configurationValue, c.index), c.text)
            << c.what;
    }

    // Without the kernel's text (it could not read the string) there is no answer.
    strings.product.reset();
    EXPECT_EQ(usbKernelStringText(strings, descriptors, 2, 2), std::nullopt);
}

// The leading blank is accepted because the alternate setting attribute is padded with one. Empty
// text gives no value here, unlike usbConfigurationValue(), where it means 0.
TEST(UsbSysfsDecoding, AttributeByte) {
    EXPECT_EQ(usbAttributeByte(" 0\n"), 0);
    EXPECT_EQ(usbAttributeByte("12"), 12);
    EXPECT_EQ(usbAttributeByte(""), std::nullopt);
    EXPECT_EQ(usbAttributeByte("256"), std::nullopt);
}

} // namespace
} // namespace moorline
