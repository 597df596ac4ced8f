#include "UsbTestSupport.h"

#include "monitor/usbprobe/ProbeDecoderHelpers.h"
#include "monitor/usbprobe/ProbeHelpers.h"

namespace moorline {
namespace {

using test::deviceAnswering;
using test::stringDescriptor;

RecordedRequestKey exact(std::uint16_t value, std::uint16_t index, std::uint16_t length) {
    return RecordedRequestKey{0x80, 6, value, index, length};
}

TEST(ProbeReadDescriptor, OutErrorAcceptsAFailureOnlyWhenAllBytesArrived) {
    RecordedDevice recording;
    recording.requests[exact(0x0100, 0, 18)] =
        RecordedAnswer{kIOReturnOverrun, std::vector<std::uint8_t>(18, 0x12)};
    recording.requests[exact(0x0100, 0, 8)] =
        RecordedAnswer{kIOReturnOverrun, std::vector<std::uint8_t>(4, 0x12)};
    ReplayUsbDevice device(recording);
    std::uint8_t buffer[18] = {};

    IOReturn outError = kIOReturnError;
    EXPECT_EQ(ProbeReadDescriptor(device, 1, 0, buffer, 18, &outError), kIOReturnSuccess);
    EXPECT_EQ(outError, kIOReturnOverrun);
    EXPECT_EQ(ProbeReadDescriptor(device, 1, 0, buffer, 18), kIOReturnOverrun);

    std::uint32_t transferred = 0;
    EXPECT_EQ(ProbeReadDescriptor(device, 1, 0, buffer, 8, &outError, &transferred),
              kIOReturnOverrun);
    EXPECT_EQ(outError, kIOReturnSuccess);
    EXPECT_EQ(transferred, 4u);
    // Unanswered requests: the device is not responding.
    EXPECT_EQ(ProbeReadDescriptor(device, 2, 0, buffer, 4, &outError), kIOReturnNotResponding);
}

TEST(ProbeReadDescriptor, NeverWritesBeyondTheBuffer) {
    ReplayUsbDevice device(deviceAnswering({{0x0100, std::vector<std::uint8_t>(64, 0xAB)}}));
    std::uint8_t buffer[10] = {};
    std::uint32_t transferred = 0;
    EXPECT_EQ(ProbeReadDescriptor(device, 1, 0, std::span(buffer, 4), 18, nullptr, &transferred),
              kIOReturnSuccess);
    EXPECT_EQ(transferred, 4u);
    EXPECT_EQ(buffer[4], 0);
}

TEST(ProbeStringText, ConvertsUtf16ToEscapedAscii) {
    ReplayUsbDevice device(deviceAnswering({
        {0x0301, stringDescriptor(u"Dock")},
        {0x0302, stringDescriptor(u"Gr\u00fc\u00dfe \\ 1")},
        {0x0303, {2, 3}},
        {0x0304, {0, 3}},
    }));
    EXPECT_EQ(ProbeStringText(device, 1), "Dock");
    EXPECT_EQ(ProbeStringText(device, 2), "Gr\\u00fc\\u00dfe \\\\ 1");
    EXPECT_EQ(ProbeStringText(device, 3), std::nullopt); // no characters
    EXPECT_EQ(ProbeStringText(device, 4), std::nullopt); // length byte 0
    EXPECT_EQ(ProbeStringText(device, 5), std::nullopt); // unanswered
    EXPECT_EQ(ProbeStringText(device, 0), std::nullopt);
    EXPECT_EQ(ProbeQuotedString(1, device), "\"Dock\"");
    EXPECT_EQ(ProbeQuotedString(3, device), "0x00");
}

TEST(ProbeReadStringDescriptor, OverrunOnTheLengthProbeStillReadsTheString) {
    RecordedDevice recording;
    auto text = stringDescriptor(u"Hub");
    recording.requests[RecordedRequestKey{0x80, 6, 0x0302, 0x0409, 2}] =
        RecordedAnswer{kIOReturnOverrun, {text[0], 3}};
    recording.requests[RecordedRequestKey{0x80, 6, 0x0302, 0x0409, text[0]}] =
        RecordedAnswer{kIOReturnSuccess, text};
    recording.requests[RecordedRequestKey{0x80, 6, 0x0303, 0x0409, 2}] =
        RecordedAnswer{kIOUSBPipeStalled, {}};
    ReplayUsbDevice device(recording);
    ProbeStringBuffer buffer;
    EXPECT_EQ(ProbeReadStringDescriptor(device, 2, buffer, 0), 8);
    EXPECT_EQ(ProbeReadStringDescriptor(device, 3, buffer, 0), -1);
}

TEST(ProbeStringText, LongStringsAreCutAtWholeCharacters) {
    std::u16string text(126, u'\u00e9'); // 126 escapes of 6 characters: far beyond 255
    ReplayUsbDevice device(deviceAnswering({{0x0301, stringDescriptor(text)}}));
    auto converted = ProbeStringText(device, 1);
    ASSERT_TRUE(converted.has_value());
    EXPECT_EQ(converted->size(), 252u); // 42 whole escapes
    EXPECT_EQ(converted->substr(246), "\\u00e9");
}

TEST(ProbeFormatNumber, Styles) {
    struct Case {
        std::uint32_t value;
        int size;
        int style;
        const char* text;
    } cases[] = {{9, 1, 0, "9"},
                 {0xFFFFFFFF, 4, 0, "-1"},
                 {0x45E, 2, 1, "0x045E"},
                 {2, 1, 1, "0x02"},
                 {0x12345, 2, 1, "0x12345"},
                 {0x0310, 2, 2, ""},
                 {0xAB, 4, 1, "0x000000AB"}};
    for (const auto& c : cases)
        EXPECT_EQ(ProbeFormatNumber(c.value, c.size, c.style), c.text) << c.value;
}

TEST(ProbeErrorName, KnownAndUnknownCodes) {
    EXPECT_STREQ(ProbeErrorName(kIOReturnSuccess), "kIOReturnSuccess");
    EXPECT_STREQ(ProbeErrorName(0xE00002ED), "kIOReturnNotResponding");
    EXPECT_STREQ(ProbeErrorName(0xE000404F), "kIOUSBPipeStalled");
    EXPECT_STREQ(ProbeErrorName(0xE0004061), "kIOUSBUnknownPipeErr");
    EXPECT_STREQ(ProbeErrorName(kIOUSBInterfaceNotFound), "Unknown");
    EXPECT_STREQ(ProbeErrorName(0x1234), "Unknown");
}

TEST(ProbeNextInterface, WalksInterfacesAndStopsAtTheEnd) {
    // Configuration (9) + interface 0 (9) + endpoint (7) + interface 1 (9), wTotalLength 34.
    std::vector<std::uint8_t> config = {9, 2, 34, 0,    2, 1, 0, 0x80, 50, 9, 4, 0, 0, 1, 3, 0, 0,
                                        0, 7, 5,  0x81, 3, 8, 0, 10,   9,  4, 1, 0, 0, 3, 0, 0, 0};
    std::size_t next = 0;
    ASSERT_EQ(ProbeNextInterface(config, std::nullopt, next), kIOReturnSuccess);
    EXPECT_EQ(next, 9u);
    ASSERT_EQ(ProbeNextInterface(config, next, next), kIOReturnSuccess);
    EXPECT_EQ(next, 25u);
    EXPECT_EQ(ProbeNextInterface(config, next, next), kIOUSBInterfaceNotFound);

    EXPECT_EQ(ProbeNextInterface(config, std::size_t{18}, next), kIOReturnBadArgument);
    EXPECT_EQ(ProbeNextInterface(config, std::size_t{400}, next), kIOReturnBadArgument);
    config[1] = 4;
    EXPECT_EQ(ProbeNextInterface(config, std::nullopt, next), kIOReturnBadArgument);
    config[1] = 2;
    config[18] = 0; // a zero length ends the walk
    EXPECT_EQ(ProbeNextInterface(config, std::size_t{9}, next), kIOUSBInterfaceNotFound);
    config[18] = 7;
    config[2] = 30; // wTotalLength ends inside interface 1: not found
    EXPECT_EQ(ProbeNextInterface(config, std::size_t{9}, next), kIOReturnSuccess);
    config[2] = 25;
    EXPECT_EQ(ProbeNextInterface(config, std::size_t{9}, next), kIOUSBInterfaceNotFound);
}

TEST(ProbeClassInfo, TablesNameDeviceAndInterfaceClasses) {
    struct Case {
        bool interface;
        std::uint8_t c, s, p;
        const char* classText;
        const char* protocol;
    } cases[] = {
        {false, 0, 0, 0, "Composite", "0"},
        {false, 9, 0, 3, "Hub", "3   (SuperSpeed)"},
        {false, 9, 0, 7, "Hub", "7   (Full/Low Speed)"},
        {false, 0xEF, 2, 1, "Miscellaneous/Common Class", "1   (Interface Association)"},
        {false, 0xFF, 0, 0, "Vendor-specific", "0"},
        {false, 0x42, 0, 0, "Unknown", "0"},
        {true, 1, 2, 0, "Audio/Streaming", "0"},
        {true, 3, 1, 2, "HID/Boot Interface", "2"},
        {true, 8, 9, 0, "Mass Storage/Unknown", "0"},
        {true, 9, 0, 2, "Hub", "2   (Multi TT Hub)"},
        {true, 10, 6, 0, "Communications-Data/Ethernet Networking Model", "0"},
        {true, 14, 3, 0, "Video/Interface Collection", "0"},
        {true, 0xE0, 1, 1, "Wireless Controller/RF Controller",
         "1   (Bluetooth Programming Interface)"},
        {true, 0xFE, 1, 0, "Application Specific/Device Firmware Update", "0"},
    };
    for (const auto& c : cases) {
        BusProbeClass info = c.interface ? ProbeInterfaceClassInfo(c.c, c.s, c.p)
                                         : ProbeDeviceClassInfo(c.c, c.s, c.p);
        EXPECT_EQ(info.classText(), c.classText) << int(c.c);
        EXPECT_EQ(info.protocolDescription(), c.protocol) << int(c.c);
    }
}

} // namespace
} // namespace moorline
