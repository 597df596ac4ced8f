// Communications, audio and video class descriptors: headings by subtype, the rules that pick
// a layout, and walks that must stop where the descriptor ends. Field texts of whole devices
// are checked against the reviewed dumps in DecoderGoldenTest.
#include "monitor/usbprobe/DecodeAudioInterfaceDescriptor.h"
#include "monitor/usbprobe/DecodeCommClassDescriptor.h"
#include "monitor/usbprobe/DecodeVideoInterfaceDescriptor.h"

#include "monitor/usbprobe/ProbeHelpers.h"
#include "tests/unit/decoders/DecoderTestSupport.h"
#include "tests/unit/decoders/FakeRequestDevice.h"

#include <gtest/gtest.h>

namespace moorline::test {
namespace {

// The first line of the decoded text: the heading at depth 2.
std::string heading(const BusProbeDevice& device) {
    std::string text = decodedText(device);
    return text.substr(0, text.find('\n'));
}

TEST(DecodeCommClassDescriptor, NamesTheFunctionalDescriptorAndDumpsIt) {
    const std::pair<std::uint8_t, const char*> cases[] = {
        {0, "Comm Class Header Functional Descriptor"},
        {5, "Comm Class Call and LIne State Reporting Functional Descriptor"},
        {15, "Comm Class Ethernet Networking Functional Descriptor"},
        {16, "Comm Class ATM Networking Functional Descriptor"},
        {17, "Comm Class Reserved Functional Descriptor (17)"},
        {255, "Comm Class Reserved Functional Descriptor (255)"},
    };
    for (auto [subtype, name] : cases) {
        BusProbeDevice device = deviceInInterface(2, 2, 1);
        DecodeCommClassDescriptor::decodeBytes(view({0x05, 0x24, subtype, 0x10, 0x01}), device);
        EXPECT_EQ(decodedText(device), std::string("[") + name + "] []\n" +
                                           "  [Raw Descriptor (hex)] [0000: 05 24 " +
                                           ProbeFormat("%02X", subtype) + " 10 01 ]\n");
    }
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
