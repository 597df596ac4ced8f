#include "monitor/usbprobe/DecodeHIDDescriptor.h"

#include "tests/unit/decoders/DecoderTestSupport.h"
#include "tests/unit/decoders/FakeRequestDevice.h"

#include <gtest/gtest.h>

#include <cctype>

namespace moorline::test {
namespace {

// A three-button boot mouse with a wheel: 52 bytes.
const Bytes kMouseReport = {
    0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x09, 0x01, 0xA1, 0x00, 0x05, 0x09, 0x19,
    0x01, 0x29, 0x03, 0x15, 0x00, 0x25, 0x01, 0x95, 0x03, 0x75, 0x01, 0x81, 0x02,
    0x95, 0x01, 0x75, 0x05, 0x81, 0x01, 0x05, 0x01, 0x09, 0x30, 0x09, 0x31, 0x09,
    0x38, 0x15, 0x81, 0x25, 0x7F, 0x75, 0x08, 0x95, 0x03, 0x81, 0x06, 0xC0, 0xC0,
};

// HID 1.11 descriptor with one report descriptor of `length` bytes.
Bytes hidDescriptor(std::uint16_t length) {
    return {0x09,
            0x21,
            0x11,
            0x01,
            0x00,
            0x01,
            0x22,
            static_cast<std::uint8_t>(length),
            static_cast<std::uint8_t>(length >> 8)};
}

UsbSetup reportRequest(std::uint16_t interface, std::uint16_t length) {
    return UsbSetup{0x81, 6, 0x2200, interface, length};
}

TEST(DecodeHIDDescriptor, BootMouseShowsDumpAndParsedReport) {
    BusProbeDevice device = deviceInInterface(3, 1, 2, /*interfaceNumber=*/2);
    FakeRequestDevice usb;
    usb.answer(reportRequest(2, 52), kMouseReport);

    DecodeHIDDescriptor::decodeBytes(view(hidDescriptor(52)), device, usb, true);

    ASSERT_EQ(usb.requests().size(), 1u);
    EXPECT_EQ(usb.requests()[0], reportRequest(2, 52));
    EXPECT_EQ(
        decodedText(device),
        "[HID Descriptor] []\n"
        "  [Descriptor Version Number:] [0x0111]\n"
        "  [Country Code:] [0]\n"
        "  [Descriptor Count:] [1]\n"
        "  [Descriptor 1] []\n"
        "    [Type:] [0x22  (Report Descriptor)]\n"
        "    [Length (and contents):] [52]\n"
        "      [Raw Descriptor (hex) ] [0000: 05 01 09 02 A1 01 09 01  A1 00 05 09 19 01 29 03  ]\n"
        "      [Raw Descriptor (hex) ] [0010: 15 00 25 01 95 03 75 01  81 02 95 01 75 05 81 01  ]\n"
        "      [Raw Descriptor (hex) ] [0020: 05 01 09 30 09 31 09 38  15 81 25 7F 75 08 95 03  ]\n"
        "      [Raw Descriptor (hex) ] [0030: 81 06 C0 C0 ]\n"
        "    [Parsed Report Descriptor:] []\n"
        "      [  Usage Page ] [(Generic Desktop) ]\n"
        "      [  Usage (Mouse)] [ ]\n"
        "      [  Collection (Application)] [ ]\n"
        "        [    Usage (Pointer)] [ ]\n"
        "        [    Collection (Physical)] [ ]\n"
        "          [      Usage Page ] [(Button) ]\n"
        "          [      Usage Minimum........... ] [(1) ]\n"
        "          [      Usage Maximum........... ] [(3) ]\n"
        "          [      Logical Minimum......... ] [(0) ]\n"
        "          [      Logical Maximum......... ] [(1) ]\n"
        "          [      Report Count............ ] [(3) ]\n"
        "          [      Report Size............. ] [(1) ]\n"
        "          [      Input...................] [(Data, Variable, Absolute, No Wrap, "
        "Linear, Preferred State, No Null Position, Bitfield) ]\n"
        "          [      Report Count............ ] [(1) ]\n"
        "          [      Report Size............. ] [(5) ]\n"
        "          [      Input...................] [(Constant, Array, Absolute) ]\n"
        "          [      Usage Page ] [(Generic Desktop) ]\n"
        "          [      Usage (X)] [ ]\n"
        "          [      Usage (Y)] [ ]\n"
        "          [      Usage (Wheel)] [ ]\n"
        "          [      Logical Minimum......... ] [(-127) ]\n"
        "          [      Logical Maximum......... ] [(127) ]\n"
        "          [      Report Size............. ] [(8) ]\n"
        "          [      Report Count............ ] [(3) ]\n"
        "          [      Input...................] [(Data, Variable, Relative, No Wrap, "
        "Linear, Preferred State, No Null Position, Bitfield) ]\n"
        "          [    End Collection ] [ ]\n"
        "        [  End Collection ] [ ]\n");
}

TEST(DecodeHIDDescriptor, OutsideCurrentConfigurationEachEntryShowsItsTypeAndLength) {
    BusProbeDevice device = deviceInInterface(3, 1, 1);
    FakeRequestDevice usb;
    const Bytes keyboard = {0x0C, 0x21, 0x10, 0x01, 0x21, 0x02, 0x22, 0x41, 0x00, 0x23, 0x0A, 0x01};

    DecodeHIDDescriptor::decodeBytes(view(keyboard), device, usb, false);

    EXPECT_TRUE(usb.requests().empty());
    EXPECT_EQ(decodedText(device), "[HID Descriptor] []\n"
                                   "  [Descriptor Version Number:] [0x0110]\n"
                                   "  [Country Code:] [33]\n"
                                   "  [Descriptor Count:] [2]\n"
                                   "  [Descriptor 1] []\n"
                                   "    [Type:] [0x22  (Report Descriptor)]\n"
                                   "    [Length (interface does not currently exist):] [65]\n"
                                   "  [Descriptor 2] []\n"
                                   "    [Type:] [0x23  (Physical Descriptor)]\n"
                                   "    [Length:] [266]\n");
}

TEST(DecodeHIDDescriptor, EntriesBeyondTheDescriptorAreNotShown) {
    BusProbeDevice device = deviceInInterface(3, 0, 0);
    FakeRequestDevice usb;
    // Announces three entries but holds one and a half.
    const Bytes truncated = {0x0B, 0x21, 0x11, 0x01, 0x00, 0x03, 0x24, 0x10, 0x00, 0x22, 0x05};

    DecodeHIDDescriptor::decodeBytes(view(truncated), device, usb, true);

    EXPECT_EQ(device.descriptionForName("Type:"), "Type:   0x24\n");
    EXPECT_EQ(device.descriptionForName("Descriptor 2"), "\n");
}

TEST(DecodeHIDDescriptor, ReportIsShownOnlyWhenEveryDeclaredByteArrives) {
    struct Case {
        const char* what;
        Bytes answer;
        IOReturn result;
        bool shown;
    };
    const Case cases[] = {
        {"request fails", {}, kIOReturnNotResponding, false},
        {"short answer", Bytes(kMouseReport.begin(), kMouseReport.begin() + 40), kIOReturnSuccess,
         false},
        {"short answer with an error", Bytes(kMouseReport.begin(), kMouseReport.begin() + 40),
         kIOReturnOverrun, false},
        {"complete answer with an error", kMouseReport, kIOReturnOverrun, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BusProbeDevice device = deviceInInterface(3, 1, 2);
        FakeRequestDevice usb;
        usb.answer(reportRequest(0, 52), c.answer, c.result);

        DecodeHIDDescriptor::decodeBytes(view(hidDescriptor(52)), device, usb, true);

        EXPECT_EQ(device.descriptionForName("Length (and contents):"),
                  "Length (and contents):   52\n");
        EXPECT_EQ(device.descriptionForName("Raw Descriptor (hex) ") != "\n", c.shown);
        EXPECT_EQ(device.descriptionForName("Parsed Report Descriptor:") != "\n", c.shown);
    }
}

TEST(DecodeHIDDescriptor, DFUFunctionalDescriptorSpellsOutItsAttributes) {
    struct Case {
        std::uint8_t attributes;
        const char* text;
    };
    const Case cases[] = {
        {0x0B, "0x0b (Download, Upload, Not Manifestation Tolerant, Reserved bits: 0x08)"},
        {0x04, "0x04 (No Download, No Upload, Manifestation Tolerant, Reserved bits: 0x00)"},
        {0xF1, "0xf1 (Download, No Upload, Not Manifestation Tolerant, Reserved bits: 0xf0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        BusProbeDevice device = deviceInInterface(0xFE, 1, 2);
        FakeRequestDevice usb;
        const Bytes dfu = {0x09, 0x21, c.attributes, 0xFF, 0x00, 0x00, 0x04, 0x10, 0x01};

        DecodeHIDDescriptor::decodeBytes(view(dfu), device, usb, true);

        EXPECT_EQ(decodedText(device), std::string("[DFU Functional Descriptor] []\n"
                                                   "  [bmAttributes:] [") +
                                           c.text +
                                           "]\n"
                                           "  [wDetachTimeout:] [255 ms]\n"
                                           "  [wTransferSize:] [1024 bytes]\n");
    }
}

TEST(DecodeHIDDescriptor, SmartCardDescriptorListsItsFieldsAfterTheDump) {
    BusProbeDevice device = deviceInInterface(11, 0, 0);
    FakeRequestDevice usb;
    const Bytes ccid = {0x36, 0x21, 0x10, 0x01, 0x00, 0x07, 0x03, 0x00, 0x00, 0x00, 0xC0,
                        0x12, 0x00, 0x00, 0xC0, 0x12, 0x00, 0x00, 0x00, 0x67, 0x32, 0x00,
                        0x00, 0xCE, 0x99, 0x0C, 0x00, 0x35, 0xFE, 0x00, 0x00, 0x00, 0x00,
                        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xBA, 0x04, 0x01, 0x00,
                        0x0F, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01};

    DecodeHIDDescriptor::decodeBytes(view(ccid), device, usb, true);

    EXPECT_EQ(
        decodedText(device),
        "[CCID Descriptor] []\n"
        "  [Raw Descriptor (hex) ] [0000: 36 21 10 01 00 07 03 00  00 00 C0 12 00 00 C0 12  ]\n"
        "  [Raw Descriptor (hex) ] [0010: 00 00 00 67 32 00 00 CE  99 0C 00 35 FE 00 00 00  ]\n"
        "  [Raw Descriptor (hex) ] [0020: 00 00 00 00 00 00 00 00  BA 04 01 00 0F 01 00 00  ]\n"
        "  [Raw Descriptor (hex) ] [0030: 00 00 00 00 00 01 ]\n"
        "  [bcdCCID:] [0110]\n"
        "  [bMaxSlotIndex:] [0]\n"
        "  [bVoltageSupport:] [7]\n"
        "  [dwProtocols:] [00000003]\n"
        "  [dwDefaultClock:] [4800]\n"
        "  [dwMaximumClock:] [4800]\n"
        "  [bNumClockSupported:] [0]\n"
        "  [dwDataRate:] [12903]\n"
        "  [dwMaxDataRate:] [825806]\n"
        "  [bNumDataRatesSupported:] [53]\n"
        "  [dwMaxIFSD:] [000000fe]\n"
        "  [dwSyncProtocols:] [00000000]\n"
        "  [dwMechanical:] [00000000]\n"
        "  [dwFeatures:] [000104ba]\n"
        "  [dwMaxCCIDMessageLength:] [271]\n"
        "  [bClassGetResponse:] [0]\n"
        "  [bClassEnvelope:] [0]\n"
        "  [wLcdLayout:] [0000]\n"
        "  [bPINSupport:] [0]\n"
        "  [bMaxCCIDBusySlots:] [1]\n");
}

TEST(DecodeHIDDescriptor, OtherInterfaceClassesGetARawDump) {
    for (auto [classNum, subclassNum] : {std::pair{0xFF, 0}, std::pair{0xFE, 2}}) {
        BusProbeDevice device = deviceInInterface(static_cast<std::uint8_t>(classNum),
                                                  static_cast<std::uint8_t>(subclassNum), 0);
        FakeRequestDevice usb;
        DecodeHIDDescriptor::decodeBytes(view({0x05, 0x21, 0x01, 0x02, 0x03, 0x99}), device, usb,
                                         true);
        EXPECT_EQ(decodedText(device), "[Raw Descriptor (hex)] [0000: 05 21 01 02 03 ]\n");
    }
}

// Parsed report items, one case per rule: bytes in, item lines out (below the heading).
struct ReportCase {
    const char* what;
    Bytes report;
    std::string items;
};

class ParsedReport : public ::testing::TestWithParam<ReportCase> {};

TEST_P(ParsedReport, ItemsReadAsTheRulesSay) {
    const ReportCase& c = GetParam();
    BusProbeDevice device;
    DecodeHIDDescriptor::decodeHIDReport(view(c.report), device, 0,
                                         static_cast<std::uint32_t>(c.report.size()));
    EXPECT_EQ(treeText(device), "[Parsed Report Descriptor:] []\n" + c.items);
}

INSTANTIATE_TEST_SUITE_P(
    DecodeHIDDescriptor, ParsedReport,
    ::testing::Values(
        ReportCase{"numbers are unsigned before any usage page",
                   {0x15, 0x81},
                   "  [  Logical Minimum......... ] [(129) ]\n"},
        ReportCase{"a usage page other than 7 makes numbers signed",
                   {0x05, 0x01, 0x15, 0x81, 0x16, 0x00, 0x80, 0x27, 0xFF, 0xFF, 0xFF, 0xFF},
                   "  [  Usage Page ] [(Generic Desktop) ]\n"
                   "  [  Logical Minimum......... ] [(-127) ]\n"
                   "  [  Logical Minimum......... ] [(-32768) ]\n"
                   "  [  Logical Maximum......... ] [(-1) ]\n"},
        ReportCase{"the keyboard page and a report ID make them unsigned again",
                   {0x05, 0x07, 0x15, 0x81, 0x05, 0x01, 0x85, 0x81, 0x27, 0xFF, 0xFF, 0xFF, 0xFF},
                   "  [  Usage Page ] [(Keyboard/Keypad) ]\n"
                   "  [  Logical Minimum......... ] [(129) ]\n"
                   "  [  Usage Page ] [(Generic Desktop) ]\n"
                   "  [  ReportID................ ] [(129) ]\n"
                   "  [  Logical Maximum......... ] [(4294967295) ]\n"},
        ReportCase{"a long item of three bytes sign-extends from 24 bits",
                   {0x05, 0x01, 0xF4, 0x03, 0x01, 0x00, 0x00, 0x80},
                   "  [  Usage Page ] [(Generic Desktop) ]\n"
                   "  [  Logical Minimum......... ] [(-8388608) ]\n"},
        ReportCase{"a long item of more than four bytes shows its bytes",
                   {0xFE, 0x05, 0x10, 0x01, 0x02, 0x03, 0x04, 0xAB, 0x09, 0x30},
                   "  [  Reserved ] [(01 02 03 04 AB ) ]\n"
                   "  [  Usage 48 (0x30)] [ ]\n"},
        ReportCase{"main item flags",
                   {0x81, 0x00, 0x81, 0x7F, 0x91, 0x82, 0xB2, 0x02, 0x01},
                   "  [  Input...................] [(Data, Array, Absolute) ]\n"
                   "  [  Input...................] [(Constant, Variable, Relative, Wrap, "
                   "Nonlinear, No Preferred, Null State, Bitfield) ]\n"
                   "  [  Output..................] [(Data, Variable, Absolute, No Wrap, Linear, "
                   "Preferred State, No Null Position, Volatile, Bitfield) ]\n"
                   "  [  Feature.................] [(Data, Variable, Absolute, No Wrap, Linear, "
                   "Preferred State, No Null Position, Nonvolatile, Buffered bytes) ]\n"},
        ReportCase{"usage names of the PID and Battery System pages keep their stored texts",
                   {0x05, 0x0F, 0x09, 0x99, 0x09, 0x01, 0x05, 0x85, 0x09, 0x05, 0x09, 0x65, 0x09,
                    0x6B, 0x09, 0x6C},
                   "  [  Usage Page ] [(PID) ]\n"
                   "  [  Usage (DC Stoop All Effects)] [ ]\n"
                   "  [  Usage (Physical Interface Device)] [ ]\n"
                   "  [  Usage Page ] [(Battery System) ]\n"
                   "  [  Usage (SMBChargerStatus)] [ ]\n"
                   "  [  Usage (Aboslute State of Charge)] [ ]\n"
                   "  [  Usage (Cycle Count)] [ ]\n"
                   "  [  Usage 108 (0x6c)] [ ]\n"},
        ReportCase{
            "usage page names",
            {0x06, 0x00, 0xFF, 0x06, 0x12, 0xFF, 0x05, 0x06, 0x05, 0x86, 0x05, 0x0C, 0x09, 0xE9},
            "  [  Usage Page ] [(Vendor defined 0) ]\n"
            "  [  Usage Page ] [(Vendor defined 18) ]\n"
            "  [  Usage Page ] [(6) ]\n"
            "  [  Usage Page ] [(Power Class reserved) ]\n"
            "  [  Usage Page ] [(Consumer) ]\n"
            "  [  Usage 233 (0xe9)] [ ]\n"},
        ReportCase{"reserved tags of each item group",
                   {0xD1, 0x05, 0xC4, 0x65, 0x01, 0xB8},
                   "  [  Reserved Main Item (tag 13) ] [(5) ]\n"
                   "  [  Reserved Global Item (tag 12) ] [ ]\n"
                   "  [  Unit.................... ] [(1) ]\n"
                   "  [  Reserved Local Item (tag 11) ] [ ]\n"},
        ReportCase{"an item cut off by the end reads its missing data as 0",
                   {0x05, 0x01, 0x26, 0xFF},
                   "  [  Usage Page ] [(Generic Desktop) ]\n"
                   "  [  Logical Maximum......... ] [(255) ]\n"},
        ReportCase{"an End Collection without a collection stays in the section",
                   {0x09, 0x01, 0xC0, 0x09, 0x02, 0xA1, 0x05, 0xC0},
                   "  [  Usage 1 (0x1)] [ ]\n"
                   "    [  End Collection ] [ ]\n"
                   "  [  Usage 2 (0x2)] [ ]\n"
                   "  [  Collection ()] [ ]\n"
                   "    [  End Collection ] [ ]\n"}),
    [](const ::testing::TestParamInfo<ReportCase>& info) {
        std::string name;
        for (const char* p = info.param.what; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

} // namespace
} // namespace moorline::test
