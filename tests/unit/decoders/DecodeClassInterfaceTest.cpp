// Communications, audio and video class descriptors: headings by subtype, the rules that pick
// a layout, and walks that must stop where the descriptor ends. Field texts of whole devices
// are checked against the reviewed dumps in DecoderGoldenTest.
#include "monitor/usbprobe/DecodeAudioInterfaceDescriptor.h"
#include "monitor/usbprobe/DecodeCommClassDescriptor.h"
#include "monitor/usbprobe/DecodeMidiStreamingDescriptor.h"
#include "monitor/usbprobe/DecodeVideoInterfaceDescriptor.h"
#include "monitor/usbprobe/DescriptorDecoder.h"

#include "monitor/usbprobe/ProbeHelpers.h"
#include "tests/unit/decoders/DecoderTestSupport.h"
#include "tests/unit/decoders/FakeRequestDevice.h"
#include "tests/unit/usbprobe/UsbTestSupport.h"

#include <gtest/gtest.h>

namespace moorline::test {
namespace {

// The first line of the decoded text: the heading at depth 2.
std::string heading(const BusProbeDevice& device) {
    std::string text = decodedText(device);
    return text.substr(0, text.find('\n'));
}

TEST(DecodeCommClassDescriptor, NamesTheFunctionalDescriptorBySubtype) {
    const std::pair<std::uint8_t, const char*> cases[] = {
        {0x00, "Comm Class Header Functional Descriptor"},
        {0x05, "Comm Class Call and LIne State Reporting Functional Descriptor"},
        {0x0F, "Comm Class Ethernet Networking Functional Descriptor"},
        {0x10, "Comm Class ATM Networking Functional Descriptor"},
        {0x11, "Comm Class Wireless Handset Control Model Functional Descriptor"},
        {0x15, "Comm Class OBEX Functional Descriptor"},
        {0x19, "Comm Class OBEX Service Identifier Functional Descriptor"},
        {0x1A, "Comm Class NCM Functional Descriptor"},
        {0x1B, "Comm Class MBIM Functional Descriptor"},
        {0x1C, "Comm Class MBIM Extended Functional Descriptor"},
        {0x1D, "Comm Class Reserved Functional Descriptor (29)"},
        {0xFF, "Comm Class Reserved Functional Descriptor (255)"},
    };
    for (auto [subtype, name] : cases) {
        BusProbeDevice device = deviceInInterface(2, 2, 1);
        FakeRequestDevice usb;
        DecodeCommClassDescriptor::decodeBytes(view({0x05, 0x24, subtype, 0x10, 0x01}), device,
                                               usb);
        std::string text = decodedText(device);
        EXPECT_EQ(text.substr(0, text.find('\n')), std::string("[") + name + "] []");
        EXPECT_NE(text.find("  [Raw Descriptor (hex)] [0000: 05 24 " +
                            ProbeFormat("%02X", subtype) + " 10 01 ]\n"),
                  std::string::npos)
            << text;
    }
}

// The decoded fields after the heading and the raw dump, as "name=value" lines.
std::vector<std::string> fieldLines(const BusProbeDevice& device) {
    std::vector<std::string> lines;
    const OutlineViewNode& heading = device.rootNode().children()[0].children()[0].children()[0];
    for (const OutlineViewNode& node : heading.children())
        if (node.name().rfind("Raw Descriptor", 0) != 0)
            lines.push_back(node.name() + "=" + node.value());
    return lines;
}

TEST(DecodeCommClassDescriptor, FieldsOfTheFunctionalDescriptors) {
    struct Case {
        const char* what;
        Bytes bytes;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"header", {0x05, 0x24, 0x00, 0x20, 0x01}, {"bcdCDC:=01.20"}},
        {"call management",
         {0x05, 0x24, 0x01, 0x03, 0x01},
         {"bmCapabilities:=0x03", "=Bit 0:  Device handles call management itself",
          "=Bit 1:  Device can send/receive call management information over a Data Class "
          "interface",
          "bDataInterface:=1"}},
        {"abstract control management",
         {0x04, 0x24, 0x02, 0x06},
         {"bmCapabilities:=0x06",
          "=Bit 1:  Set_Line_Coding, Set_Control_Line_State, Get_Line_Coding and Serial_State "
          "supported",
          "=Bit 2:  Send_Break supported"}},
        // Three subordinate interfaces announced by the length, the walk stops at its end.
        {"union",
         {0x07, 0x24, 0x06, 0x00, 0x01, 0x02, 0x03, 0x09},
         {"bControlInterface:=0", "bSubordinateInterface(0):=1", "bSubordinateInterface(1):=2",
          "bSubordinateInterface(2):=3"}},
        {"country selection",
         {0x08, 0x24, 0x07, 0x00, 0x44, 0x45, 0x55, 0x53},
         {"iCountryCodeRelDate:=0 (none)", "wCountryCode(0):=0x4544", "wCountryCode(1):=0x5355"}},
        {"NCM",
         {0x06, 0x24, 0x1A, 0x00, 0x01, 0x21},
         {"bcdNcmVersion:=01.00", "bmNetworkCapabilities:=0x21",
          "=Bit 0:  SetEthernetPacketFilter supported",
          "=Bit 5:  8-byte GetNtbInputSize and SetNtbInputSize supported"}},
        {"MBIM",
         {0x0C, 0x24, 0x1B, 0x00, 0x01, 0x00, 0x10, 0x20, 0x80, 0xDC, 0x05, 0x28},
         {"bcdMBIMVersion:=01.00", "wMaxControlMessage:=4096", "bNumberFilters:=32",
          "bMaxFilterSize:=128", "wMaxSegmentSize:=1500", "bmNetworkCapabilities:=0x28",
          "=Bit 3:  GetMaxDatagramSize and SetMaxDatagramSize supported",
          "=Bit 5:  8-byte GetNtbInputSize and SetNtbInputSize supported"}},
        {"MBIM extended",
         {0x08, 0x24, 0x1C, 0x00, 0x01, 0x40, 0xDC, 0x05},
         {"bcdMBIMExtendedVersion:=01.00", "bMaxOutstandingCommandMessages:=64", "wMTU:=1500"}},
        {"telephone ringer",
         {0x05, 0x24, 0x04, 0x0F, 0x03},
         {"bRingerVolSteps:=15", "bNumRingerPatterns:=3"}},
        {"not a functional descriptor", {0x05, 0x25, 0x00, 0x10, 0x01}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BusProbeDevice device = deviceInInterface(2, 6, 0);
        FakeRequestDevice usb;
        DecodeCommClassDescriptor::decodeBytes(view(c.bytes), device, usb);
        EXPECT_EQ(fieldLines(device), c.lines);
    }
}

TEST(DecodeCommClassDescriptor, EthernetNetworkingShowsTheMacAddressString) {
    const Bytes ethernet = {0x0D, 0x24, 0x0F, 0x03, 0x03, 0x00, 0x00,
                            0x80, 0xEA, 0x05, 0x02, 0x80, 0x01};
    BusProbeDevice device = deviceInInterface(2, 6, 0);
    FakeRequestDevice usb;
    usb.answer(UsbSetup{0x80, 6, 0x0303, 0x0409, 2}, stringDescriptor(u"00E04C680A1B"));

    DecodeCommClassDescriptor::decodeBytes(view(ethernet), device, usb);

    EXPECT_EQ(fieldLines(device),
              (std::vector<std::string>{"iMACAddress:=3 \"00E04C680A1B\"",
                                        "bmEthernetStatistics:=0x80000003", "=Bit 0:  XMIT_OK",
                                        "=Bit 1:  RCV_OK", "wMaxSegmentSize:=1514",
                                        "wNumberMCFilters:=0x8002 (2 filters, imperfect filtering)",
                                        "bNumberPowerFilters:=1"}));

    // A device that does not give the string: its index alone.
    BusProbeDevice silent = deviceInInterface(2, 6, 0);
    FakeRequestDevice none;
    DecodeCommClassDescriptor::decodeBytes(view(ethernet), silent, none);
    EXPECT_EQ(fieldLines(silent).front(), "iMACAddress:=3 (none)");
}

TEST(DecodeMidiStreamingDescriptor, InterfaceAndEndpointDescriptors) {
    struct Case {
        const char* what;
        Bytes bytes;
        const char* text;
    };
    const Case cases[] = {
        {"header",
         {0x07, 0x24, 0x01, 0x00, 0x01, 0x41, 0x00},
         "[MIDI Streaming Class Specific Header] []\n"
         "  [bcdMSC:] [01.00]\n"
         "  [wTotalLength:] [65]\n"},
        {"embedded IN jack with a name",
         {0x06, 0x24, 0x02, 0x01, 0x01, 0x04},
         "[MIDI Streaming Class Specific MIDI IN Jack] []\n"
         "  [bJackType:] [1 (Embedded)]\n"
         "  [bJackID:] [1]\n"
         "  [iJack:] [4 \"Port 1\"]\n"},
        {"external OUT jack fed by two sources",
         {0x0B, 0x24, 0x03, 0x02, 0x05, 0x02, 0x01, 0x01, 0x02, 0x01, 0x00},
         "[MIDI Streaming Class Specific MIDI OUT Jack] []\n"
         "  [bJackType:] [2 (External)]\n"
         "  [bJackID:] [5]\n"
         "  [bNrInputPins:] [2]\n"
         "  [baSourceID(0):] [1]\n"
         "  [baSourcePin(0):] [1]\n"
         "  [baSourceID(1):] [2]\n"
         "  [baSourcePin(1):] [1]\n"
         "  [iJack:] [0 (none)]\n"},
        // Announces three sources but holds one: the pins stop at the end of the descriptor.
        {"OUT jack cut short",
         {0x08, 0x24, 0x03, 0x01, 0x03, 0x03, 0x01, 0x01},
         "[MIDI Streaming Class Specific MIDI OUT Jack] []\n"
         "  [bJackType:] [1 (Embedded)]\n"
         "  [bJackID:] [3]\n"
         "  [bNrInputPins:] [3]\n"
         "  [baSourceID(0):] [1]\n"
         "  [baSourcePin(0):] [1]\n"
         "  [iJack:] [0 (none)]\n"},
        {"element with clock and MTC",
         {0x0F, 0x24, 0x04, 0x07, 0x01, 0x01, 0x01, 0x01, 0x00, 0x00, 0x02, 0x06, 0x00, 0x00, 0x00},
         "[MIDI Streaming Class Specific Element] []\n"
         "  [bElementID:] [7]\n"
         "  [bNrInputPins:] [1]\n"
         "  [baSourceID(0):] [1]\n"
         "  [baSourcePin(0):] [1]\n"
         "  [bNrOutputPins:] [1]\n"
         "  [bInTerminalLink:] [0]\n"
         "  [bOutTerminalLink:] [0]\n"
         "  [bElCapsSize:] [2]\n"
         "  [bmElementCaps:] [0x0006]\n"
         "  [] [Bit 1:  MIDI CLOCK]\n"
         "  [] [Bit 2:  MTC (MIDI Time Code)]\n"
         "  [iElement:] [0 (none)]\n"},
        {"bulk data endpoint with two embedded jacks",
         {0x06, 0x25, 0x01, 0x02, 0x01, 0x03},
         "[Class-Specific MS Bulk Data Endpoint] []\n"
         "  [bNumEmbMIDIJack:] [2]\n"
         "  [baAssocJackID(0):] [1]\n"
         "  [baAssocJackID(1):] [3]\n"},
        {"unknown interface subtype",
         {0x04, 0x24, 0x09, 0xAB},
         "[Unknown MIDI Streaming Interface Descriptor Subtype] []\n"
         "  [Dump Contents (hex):] [09 AB ]\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BusProbeDevice device = deviceInInterface(1, 3, 0);
        FakeRequestDevice usb;
        usb.answer(UsbSetup{0x80, 6, 0x0304, 0x0409, 2}, stringDescriptor(u"Port 1"));
        DecodeMidiStreamingDescriptor::decodeBytes(view(c.bytes), device, usb);
        EXPECT_EQ(decodedText(device), c.text);
    }
}

// Through the dispatcher: a class-specific endpoint of a MIDIStreaming interface is not an
// audio streaming endpoint.
TEST(DecodeMidiStreamingDescriptor, TheDispatcherRoutesMidiStreamingInterfacesHere) {
    BusProbeDevice device = deviceInInterface(1, 3, 0);
    FakeRequestDevice usb;
    DescriptorDecoder::decodeBytes(view({0x05, 0x25, 0x01, 0x01, 0x01}), device, usb, 2, false,
                                   true, true);
    EXPECT_EQ(decodedText(device), "[Class-Specific MS Bulk Data Endpoint] []\n"
                                   "  [bNumEmbMIDIJack:] [1]\n"
                                   "  [baAssocJackID(0):] [1]\n");
}

TEST(DecodeAudioInterfaceDescriptor, InterfaceProtocolPicksTheAudioVersion) {
    // The same class-specific endpoint bytes: Audio 1.0 has the lock delay at bytes 4-6,
    // Audio 2.0 puts a controls byte first.
    const Bytes endpoint = {0x08, 0x25, 0x01, 0x81, 0x02, 0x01, 0x05, 0x00};
    BusProbeDevice audio10 = deviceInInterface(1, 2, 0x00);
    BusProbeDevice audio20 = deviceInInterface(1, 2, 0x20);

    DecodeAudioInterfaceDescriptor::decodeBytes(view(endpoint), audio10);
    DecodeAudioInterfaceDescriptor::decodeBytes(view(endpoint), audio20);

    EXPECT_EQ(decodedText(audio10), "[Class-Specific AS Audio EndPoint] []\n"
                                    "  [Attributes:] [0x81 (Sampling Frequency, MaxPacketsOnly)]\n"
                                    "  [bLockDelayUnits:] [2 (Decoded PCM Samples)]\n"
                                    "  [wLockDelay:] [1281]\n");
    EXPECT_EQ(decodedText(audio20), "[Class-Specific AS Audio EndPoint] []\n"
                                    "  [Attributes:] [0x81 (MaxPacketsOnly)]\n"
                                    "  [Controls:] [0x02]\n"
                                    "  [bLockDelayUnits:] [1 (Milliseconds)]\n"
                                    "  [wLockDelay:] [5]\n");
}

TEST(DecodeAudioInterfaceDescriptor, LockDelayUnits) {
    const std::pair<std::uint8_t, const char*> cases[] = {
        {0, "0 (UNDEFINED)"}, {1, "1 (Milliseconds)"}, {2, "2 (Decoded PCM Samples)"},
        {3, "3 (RESERVED)"},  {200, "200 (RESERVED)"},
    };
    for (auto [units, text] : cases) {
        BusProbeDevice device = deviceInInterface(1, 2, 0);
        DecodeAudioInterfaceDescriptor::decodeBytes(
            view({0x07, 0x25, 0x01, 0x00, units, 0x00, 0x00}), device);
        EXPECT_EQ(device.descriptionForName("bLockDelayUnits:"),
                  std::string("bLockDelayUnits:   ") + text + "\n");
    }
}

TEST(DecodeAudioInterfaceDescriptor, HeadingsBySubclassSubtypeAndVersion) {
    struct Case {
        std::uint8_t subclass;
        std::uint8_t protocol;
        std::uint8_t subtype;
        const char* heading;
    };
    const Case cases[] = {
        {1, 0x00, 1, "Audio Control Class Specific Header"},
        {1, 0x00, 6, "Audio Class Specific Feature"},
        {1, 0x00, 7, "Audio Class Specific Processing Unit"},
        {1, 0x00, 8, "Audio Class Specific Extension"},
        {1, 0x00, 10, "Uknown AC_CONTROL_SUBCLASS SubClass"},
        {1, 0x20, 8, "Audio Class Specific Processing Unit"},
        {1, 0x20, 9, "Audio Class Specific Extension"},
        {1, 0x20, 10, "Audio Class Specific Clock Source"},
        {1, 0x20, 11, "Audio Class Specific Clock Selector"},
        {1, 0x20, 12, "Audio Class Specific Clock Multiplier"},
        {1, 0x20, 14, "Uknown AC_CONTROL_SUBCLASS SubClass"},
        {2, 0x00, 1, "Audio Control Class Specific Header"},
        {2, 0x20, 2, "Audio Class Specific Audio Data Format"},
        {2, 0x00, 3, "Uknown AC_STREAM_SUBCLASS Type"},
        {3, 0x00, 1, "Uknown Interface SubClass Type"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading);
        BusProbeDevice device = deviceInInterface(1, c.subclass, c.protocol);
        DecodeAudioInterfaceDescriptor::decodeBytes(view({0x04, 0x24, c.subtype, 0x00}), device);
        EXPECT_EQ(heading(device), std::string("[") + c.heading + "] []");
    }
}

TEST(DecodeAudioInterfaceDescriptor, MixerUnitShowsItsClusterControlsAndString) {
    // The mixing bitmap takes what bLength leaves between the cluster and the last fields:
    // two bytes in the Audio 1.0 unit, one before bmControls in the Audio 2.0 unit.
    struct Case {
        std::uint8_t protocol;
        Bytes desc;
        const char* text;
    };
    const Case cases[] = {
        {0x00,
         {0x0E, 0x24, 0x04, 0x09, 0x02, 0x02, 0x0B, 0x02, 0x03, 0x00, 0x00, 0x81, 0x42, 0x05},
         "[Audio Class Specific Mixer Unit] []\n"
         "  [Unit ID:] [9]\n"
         "  [Number Of Input Pins:] [2]\n"
         "  [Source ID:] [2]\n"
         "  [Source ID:] [11]\n"
         "  [Number Of Channels:] [2]\n"
         "  [Channel Config:] [0x0003]\n"
         "  [Channel Names String Index:] [0]\n"
         "  [Mixer Controls (hex):] [81 42 ]\n"
         "  [Mixer String Index:] [5]\n"},
        {0x20,
         {0x0F, 0x24, 0x04, 0x03, 0x01, 0x02, 0x02, 0x03, 0x00, 0x00, 0x00, 0x00, 0x80, 0x01, 0x04},
         "[Audio Class Specific Mixer Unit] []\n"
         "  [Unit ID:] [3]\n"
         "  [Number Of Input Pins:] [1]\n"
         "  [Source ID:] [2]\n"
         "  [Number Of Channels:] [2]\n"
         "  [Channel Config:] [0x00000003]\n"
         "  [Channel Names String Index:] [0]\n"
         "  [Mixer Controls (hex):] [80 ]\n"
         "  [Controls:] [0x01 (Cluster (read-only))]\n"
         "  [Mixer String Index:] [4]\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.protocol);
        BusProbeDevice device = deviceInInterface(1, 1, c.protocol);
        DecodeAudioInterfaceDescriptor::decodeBytes(view(c.desc), device);
        EXPECT_EQ(decodedText(device), c.text);
    }
}

TEST(DecodeAudioInterfaceDescriptor, UnknownSubtypesShowTheirBytesInLinesOfSixteen) {
    BusProbeDevice device = deviceInInterface(1, 1, 0);
    Bytes desc = {22, 0x24, 0x0F};
    for (std::uint8_t i = 0; i < 19; ++i)
        desc.push_back(i);

    DecodeAudioInterfaceDescriptor::decodeBytes(view(desc), device);

    EXPECT_EQ(decodedText(device),
              "[Uknown AC_CONTROL_SUBCLASS SubClass] []\n"
              "  [Dump Contents (hex):] [0F 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E ]\n"
              "  [Dump Contents (hex):] [0F 10 11 12 ]\n");
}

TEST(DecodeAudioInterfaceDescriptor, SampleRatesStopAtTheEndOfTheDescriptor) {
    BusProbeDevice device = deviceInInterface(1, 2, 0);
    // Announces six discrete rates but holds two; bytes past bLength are not read.
    const Bytes format = {0x0E, 0x24, 0x02, 0x01, 0x02, 0x02, 0x10, 0x06, 0x44,
                          0xAC, 0x00, 0x80, 0xBB, 0x00, 0x00, 0x7D, 0x00};

    DecodeAudioInterfaceDescriptor::decodeBytes(view(format), device);

    EXPECT_EQ(decodedText(device), "[Audio Class Specific Audio Data Format] []\n"
                                   "  [Audio Stream Format Type Desc.] []\n"
                                   "  [Format Type:] [1 (Type I)]\n"
                                   "  [Number Of Channels:] [2]\n"
                                   "  [Sub Frame Size:] [2]\n"
                                   "  [Bit Resolution:] [16]\n"
                                   "  [Sample Frequency Type:] [6 (Discrete)]\n"
                                   "  [Sample Frequency:] [44100 Hz]\n"
                                   "  [Sample Frequency:] [48000 Hz]\n");
}

TEST(DecodeAudioInterfaceDescriptor, OtherDescriptorTypesAreDumped) {
    BusProbeDevice device = deviceInInterface(1, 1, 0);
    DecodeAudioInterfaceDescriptor::decodeBytes(view({0x04, 0x41, 0x01, 0x02}), device);
    EXPECT_EQ(decodedText(device), "[Raw Descriptor (hex)] [0000: 04 41 01 02 ]\n");
}

TEST(DecodeVideoInterfaceDescriptor, HeadingsBySubclassAndSubtype) {
    struct Case {
        std::uint8_t subclass;
        std::uint8_t type;
        std::uint8_t subtype;
        const char* heading;
    };
    const Case cases[] = {
        {1, 0x24, 0, "Video Control Class Unknown Header"},
        {1, 0x24, 5, "VDC (Control) Processing Unit"},
        {1, 0x24, 7, "Unknown SC_VIDEOCONTROL SubType Descriptor"},
        {2, 0x24, 0, "VDC (Streaming) Unknown Header"},
        {2, 0x24, 10, "VDC (Streaming) MPEG2-TS Format Descriptor"},
        {2, 0x24, 11, "Unknown SC_VIDEOSTREAMING SubType Descriptor"},
        {2, 0x24, 12, "VDC (Streaming) DV Format Descriptor"},
        {2, 0x24, 18, "VDC (Streaming) Stream-Based Frame Descriptor"},
        {2, 0x24, 19, "Unknown SC_VIDEOSTREAMING SubType Descriptor"},
        {2, 0x24, 255, "VDC (Streaming) MPEG4-SL Format Descriptor"},
        {3, 0x24, 1, "Unknown VDC Interface Subclass Type"},
        {1, 0x25, 3, "VDC Specific Interrupt Endpoint"},
        {1, 0x25, 1, "Unknown Endpoint SubType Descriptor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading);
        BusProbeDevice device = deviceInInterface(14, c.subclass, 0);
        FakeRequestDevice usb;
        DecodeVideoInterfaceDescriptor::decodeBytes(view({0x05, c.type, c.subtype, 0x40, 0x00}),
                                                    device, usb);
        std::string text = decodedText(device);
        EXPECT_EQ(text.substr(0, text.find("\n  [bDescriptorSubType:]")),
                  std::string("[") + c.heading + "] []\n  [bDescriptorType:] [" +
                      ProbeFormat("0x%02X", c.type) + "]");
    }
}

TEST(DecodeVideoInterfaceDescriptor, ProcessingUnitNamesItsControls) {
    BusProbeDevice device = deviceInInterface(14, 1, 0);
    FakeRequestDevice usb;
    // Brightness, Contrast, Gamma, White Balance Temperature, Power Line Frequency; no
    // video standards byte (a version 1.0 unit).
    const Bytes unit = {0x0B, 0x24, 0x05, 0x02, 0x01, 0x00, 0x00, 0x02, 0x63, 0x04, 0x00};

    DecodeVideoInterfaceDescriptor::decodeBytes(view(unit), device, usb);

    EXPECT_EQ(decodedText(device), "[VDC (Control) Processing Unit] []\n"
                                   "  [bDescriptorType:] [0x24]\n"
                                   "  [bDescriptorSubType:] [0x05]\n"
                                   "  [bUnitID:] [2]\n"
                                   "  [bSourceID:] [1]\n"
                                   "  [wMaxMultiplier:] [0]\n"
                                   "  [bControlSize:] [2]\n"
                                   "  [bmControls:] [0x0463]\n"
                                   "  [] [Bit 0:  Brightness]\n"
                                   "  [] [Bit 1:  Contrast]\n"
                                   "  [] [Bit 5:  Gamma]\n"
                                   "  [] [Bit 6:  White Balance Temperature]\n"
                                   "  [] [Bit 10:  Power Line Frequency]\n"
                                   "  [iProcessing:] [0]\n");
}

TEST(DecodeVideoInterfaceDescriptor, FrameIntervalsStopAtTheEndOfTheDescriptor) {
    BusProbeDevice device = deviceInInterface(14, 2, 0);
    FakeRequestDevice usb;
    // An MJPEG frame announcing three discrete intervals but holding one.
    Bytes frame = {30, 0x24, 0x07, 0x01, 0x00, 0x80, 0x02, 0xE0, 0x01};
    frame.resize(21, 0);
    for (std::uint8_t b : {0x15, 0x16, 0x05, 0x00, 0x03, 0x15, 0x16, 0x05, 0x00})
        frame.push_back(b);

    DecodeVideoInterfaceDescriptor::decodeBytes(view(frame), device, usb);

    EXPECT_EQ(device.descriptionForName("bFrameIntervalType:"),
              "bFrameIntervalType:   3 (Discrete)\n");
    EXPECT_EQ(device.descriptionForName("dwFrameInterval[1] (100 ns)"),
              "dwFrameInterval[1] (100 ns)   333333 (30.00 fps)\n");
    EXPECT_EQ(device.descriptionForName("dwFrameInterval[2] (100 ns)"), "\n");
}

} // namespace
} // namespace moorline::test
