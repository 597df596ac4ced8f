/*
 * Feeds hand-made descriptor bytes straight to the decoders, without a BusProber, and compares the
 * outline nodes they add to a BusProbeDevice. Much of the input travels in that device: release,
 * speed and the last interface class must be set before decoding, since they choose the form of
 * the text. Nodes go beneath the most recent parent of the level above, so endpoint tests first
 * add a configuration and an interface. BOS and configuration decoders get just a header and read
 * the rest from a ReplayUsbDevice, which lets tests cut, break or withhold the data.
 */
#include "UsbTestSupport.h"

#include "monitor/usbprobe/DecodeBOSDescriptor.h"
#include "monitor/usbprobe/DecodeConfigurationDescriptor.h"
#include "monitor/usbprobe/DecodeEndpointDescriptor.h"
#include "monitor/usbprobe/DecodeHubDescriptor.h"
#include "monitor/usbprobe/DescriptorDecoder.h"

namespace moorline {
namespace {

using test::childLines;
using test::deviceAnswering;
using test::stringDescriptor;

// The result is used just as an argument of a decoder call, so even a temporary list such as
// view({9, 2, 40, 0}) lives until the decoder returns.
DescriptorBytes view(const std::vector<std::uint8_t>& bytes) {
    return DescriptorBytes(bytes);
}

// The tree below the root as text, without the root line.
std::string treeOf(const BusProbeDevice& device) {
    return device.rootNode().stringRepresentation(0);
}

TEST(RawDump, LinesOfSixteenBytes) {
    std::vector<std::uint8_t> bytes(20);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i);
    // From 16 bytes on, each line has 16 bytes with an extra space after the 8th and the 16th, and
    // the name ends in a space; a shorter descriptor has the name without it. The offset is
    // hexadecimal, so the second line starts at 0010. A count of zero or less gives a different
    // name and an offset without bytes.
    struct Case {
        int count;
        std::vector<std::string> lines;
    } cases[] = {
        {5, {"Raw Descriptor (hex)=0000: 00 01 02 03 04 "}},
        {16, {"Raw Descriptor (hex) =0000: 00 01 02 03 04 05 06 07  08 09 0A 0B 0C 0D 0E 0F  "}},
        {20,
         {"Raw Descriptor (hex) =0000: 00 01 02 03 04 05 06 07  08 09 0A 0B 0C 0D 0E 0F  ",
          "Raw Descriptor (hex) =0010: 10 11 12 13 "}},
        {0, {"Unknown Descriptor=0000: "}},
        {-3, {"Unknown Descriptor=0000: "}},
        // A count beyond the delivered bytes dumps only what was delivered.
        {300,
         {"Raw Descriptor (hex) =0000: 00 01 02 03 04 05 06 07  08 09 0A 0B 0C 0D 0E 0F  ",
          "Raw Descriptor (hex) =0010: 10 11 12 13 "}},
    };
    for (const auto& c : cases) {
        // A fresh device for each case, since dump appends to the tree and earlier lines would
        // otherwise remain.
        BusProbeDevice device;
        DescriptorDecoder::dump(c.count, view(bytes), device, 0);
        EXPECT_EQ(childLines(device.rootNode()), c.lines) << c.count;
    }
}

TEST(DescriptorDecoder, UnknownDescriptorsAreDumpedBeneathTheSection) {
    BusProbeDevice device;
    ReplayUsbDevice usb(RecordedDevice{});
    // The dump hangs beneath the last section, so one has to exist before decoding.
    device.addProperty("Configuration Descriptor", "", 0);
    DescriptorDecoder::decodeBytes(view({5, 0x24, 0, 0x10, 1}), device, usb, 0, false, true);
    // One line per node: four spaces per level, the name, three spaces, the value. The empty value
    // of the section leaves its trailing spaces.
    EXPECT_EQ(treeOf(device), "Configuration Descriptor   \n"
                              "    Raw Descriptor (hex)   0000: 05 24 00 10 01 \n");
}

// Besides the bytes, the release, the speed and the other-speed flag decide the form, so each case
// carries the three with it.
struct EndpointCase {
    const char* what;
    std::uint16_t usbRelease;
    std::uint8_t speed;
    bool otherSpeed;
    std::vector<std::uint8_t> bytes;
    // The nodes beneath the interface as text, with the endpoint at the outermost level.
    std::string tree;
};

// At high speed, interrupt and isochronous intervals are powers of two: bInterval 4 means 2^3 = 8
// microframes of 125 microseconds, which is 1 ms, and 3 means 4, which is 500 microseconds. At
// full speed an interrupt interval is plain milliseconds, as in "255 ms".
TEST(DecodeEndpointDescriptor, FormsBySpeedAndType) {
    // The packet size 0x1400 holds two fields: the low 11 bits are 1024, and bits 11-12 are 2,
    // meaning 2 + 1 = 3 transactions; the text also shows the raw 5120. Attributes 0x19 split into
    // type 1 (isochronous), synchronisation 2 (adaptive) and usage 1 (feedback). The truncated
    // case ends after the low size byte, and what is missing reads as 0, which makes its interval
    // illegal.
    const EndpointCase cases[] = {
        {"high-speed interrupt, bInterval 4",
         0x0200,
         kUSBDeviceSpeedHigh,
         false,
         {7, 5, 0x81, 3, 8, 0, 4},
         "Endpoint 0x81 - Interrupt Input   \n"
         "    Address:   0x81  (IN)\n"
         "    Attributes:   0x03  (Interrupt)\n"
         "    Max Packet Size:   8  (8 x 1  transactions opportunities per microframe)\n"
         "    Polling Interval:   4 (8 microframes (1 msecs) )\n"},
        {"high-speed interrupt, bInterval 3",
         0x0200,
         kUSBDeviceSpeedHigh,
         false,
         {7, 5, 0x81, 3, 8, 0, 3},
         "Endpoint 0x81 - Interrupt Input   \n"
         "    Address:   0x81  (IN)\n"
         "    Attributes:   0x03  (Interrupt)\n"
         "    Max Packet Size:   8  (8 x 1  transactions opportunities per microframe)\n"
         "    Polling Interval:   3 (4 microframes (500 microsecs) )\n"},
        {"high-speed isochronous with 3 transactions",
         0x0200,
         kUSBDeviceSpeedHigh,
         false,
         {7, 5, 0x82, 0x05, 0x00, 0x14, 1},
         "Endpoint 0x82 - Isochronous Input   \n"
         "    Address:   0x82  (IN)\n"
         "    Attributes:   0x05  (Isochronous asynchronous data endpoint)\n"
         "    Max Packet Size:   5120  (1024 x 3  transactions opportunities per microframe)\n"
         "    Polling Interval:   1 (1 microframe (125 microsecs) )\n"},
        {"high-speed bulk that never NAKs",
         0x0200,
         kUSBDeviceSpeedHigh,
         false,
         {7, 5, 0x02, 2, 0x00, 0x02, 0},
         "Endpoint 0x02 - Bulk Output   \n"
         "    Address:   0x02  (OUT)\n"
         "    Attributes:   0x02  (Bulk)\n"
         "    Max Packet Size:   512\n"
         "    Polling Interval:   0 ( Endpoint never NAKs)\n"},
        {"full-speed isochronous, illegal interval",
         0x0110,
         kUSBDeviceSpeedFull,
         false,
         {7, 5, 0x01, 0x19, 0xC0, 0, 17},
         "Endpoint 0x01 - Isochronous Output   \n"
         "    Address:   0x01  (OUT)\n"
         "    Attributes:   0x19  (Isochronous adaptive feedback endpoint)\n"
         "    Max Packet Size:   192\n"
         "    Polling Interval:   Illegal value for bInterval for a full speed isoch endpoint: "
         "17\n"},
        {"other-speed descriptor of a high-speed device uses full-speed form",
         0x0200,
         kUSBDeviceSpeedHigh,
         true,
         {7, 5, 0x81, 3, 1, 0, 255},
         "Endpoint 0x81 - Interrupt Input   \n"
         "    Address:   0x81  (IN)\n"
         "    Attributes:   0x03  (Interrupt)\n"
         "    Max Packet Size:   1\n"
         "    Polling Interval:   255 ms\n"},
        {"SuperSpeed bulk with a wrong packet size has no polling interval",
         0x0300,
         kUSBDeviceSpeedSuper,
         false,
         {7, 5, 0x81, 2, 0x00, 0x02, 0},
         "Endpoint 0x81 - Bulk Input   \n"
         "    Address:   0x81  (IN)\n"
         "    Attributes:   0x02  (Bulk)\n"
         "    Max Packet Size:    0x200: Illegal value for wMaxPacketSize for a SuperSpeed Bulk "
         "endpoint\n"},
        {"SuperSpeed interrupt, illegal interval, truncated descriptor",
         0x0310,
         kUSBDeviceSpeedSuper,
         false,
         {7, 5, 0x83, 0x13, 2},
         "Endpoint 0x83 - Interrupt Input   \n"
         "    Address:   0x83  (IN)\n"
         "    Attributes:   0x13  (Interrupt notification)\n"
         "    Max Packet Size:   2\n"
         "    Polling Interval:   0: Illegal value for bInterval for a hi-speed/SuperSpeed "
         "Interrupt endpoint\n"},
        {"control endpoint",
         0x0200,
         kUSBDeviceSpeedHigh,
         false,
         {7, 5, 0x00, 0, 64, 0, 1},
         "Endpoint 0x00 - Control Endpoint   \n"
         "    Attributes:   0x00  (Control)\n"
         "    Max Packet Size:   64\n"
         "    Polling Interval:   1 ( At most 1 NAK every 1 microframe(s) )\n"},
    };
    for (const auto& c : cases) {
        BusProbeDevice device;
        device.setUsbRelease(c.usbRelease);
        device.setSpeed(c.speed);
        // The endpoint is added two levels down, so a configuration and an interface must stand
        // above it, as they do in a real walk.
        device.addProperty("Configuration", "", 0);
        device.addProperty("Interface", "", 1);
        DecodeEndpointDescriptor::decodeBytes(view(c.bytes), device, c.otherSpeed);
        // Taken after decoding, so the reference is to the finished tree.
        const OutlineViewNode& interface = *device.rootNode().children()[0].childAtIndex(0);
        EXPECT_EQ(interface.stringRepresentation(0), c.tree) << c.what;
    }
}

// Audio 1.0 and MIDI 1.0 endpoints carry bRefresh and bSynchAddress after bInterval; they
// follow the polling interval in every form, and only where the audio class defines them.
TEST(DecodeEndpointDescriptor, NineByteAudioEndpointsShowRefreshAndSynchAddress) {
    // Two conditions must hold together for the extra nodes: interface class 1 and a 9-byte
    // descriptor. The last two cases each break one of them.
    struct Case {
        const char* what;
        std::uint8_t interfaceClass;
        std::uint8_t speed;
        std::vector<std::uint8_t> bytes;
        std::vector<std::string> tail; // the last nodes below the endpoint
    } cases[] = {
        {"full-speed asynchronous data endpoint with its feedback endpoint",
         1,
         kUSBDeviceSpeedFull,
         {9, 5, 0x01, 0x05, 0xC0, 0x00, 1, 0, 0x81},
         {"Polling Interval:=1 ms", "bRefresh:=0", "bSynchAddress:=0x81"}},
        {"full-speed feedback endpoint",
         1,
         kUSBDeviceSpeedFull,
         {9, 5, 0x81, 0x11, 0x03, 0x00, 1, 5, 0x00},
         {"Polling Interval:=1 ms", "bRefresh:=5", "bSynchAddress:=0x00"}},
        {"high-speed isochronous",
         1,
         kUSBDeviceSpeedHigh,
         {9, 5, 0x84, 0x05, 0x44, 0x00, 4, 0, 0},
         {"Polling Interval:=4 (8 microframes (1 msecs) )", "bRefresh:=0", "bSynchAddress:=0x00"}},
        {"MIDI bulk endpoint at full speed",
         1,
         kUSBDeviceSpeedFull,
         {9, 5, 0x01, 0x02, 0x40, 0x00, 0, 0, 0},
         {"Polling Interval:=0 ms", "bRefresh:=0", "bSynchAddress:=0x00"}},
        {"the same bytes outside an audio interface",
         0xFF,
         kUSBDeviceSpeedFull,
         {9, 5, 0x01, 0x05, 0xC0, 0x00, 1, 0, 0x81},
         {"Max Packet Size:=192", "Polling Interval:=1 ms"}},
        {"a 7-byte endpoint of an audio interface",
         1,
         kUSBDeviceSpeedFull,
         {7, 5, 0x01, 0x05, 0xC0, 0x00, 1},
         {"Max Packet Size:=192", "Polling Interval:=1 ms"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BusProbeDevice device;
        device.setUsbRelease(0x0200);
        device.setSpeed(c.speed);
        // The decoder gets no interface argument; it reads the class from the device. The subclass
        // is the same in all cases, so just the class differs.
        device.setLastInterfaceClassInfo(BusProbeClass::withClass(c.interfaceClass, 2, 0));
        device.addProperty("Configuration", "", 0);
        device.addProperty("Interface", "", 1);
        DecodeEndpointDescriptor::decodeBytes(view(c.bytes), device, false);
        std::vector<std::string> lines =
            childLines(device.rootNode().children()[0].children()[0].children().at(0));
        // The subtraction below would step before the beginning if the endpoint had fewer nodes
        // than the tail.
        ASSERT_GE(lines.size(), c.tail.size());
        // Comparing the end of the list also covers the negative cases: with "Polling Interval:"
        // expected last, any refresh or synch node after it would fail.
        EXPECT_EQ(
            std::vector<std::string>(lines.end() - static_cast<long>(c.tail.size()), lines.end()),
            c.tail);
    }
}

// bMaxBurst counts from zero and ends at 15, so 16 is illegal. For bulk, the attributes are an
// exponent: 4 gives 2^4 = 16 streams, 5 gives 32, and 17 is out of range. For interrupt they are a
// multiplier, also counted from zero: burst 1 and Mult 2 give (1 + 1) x (2 + 1) = 6 packets. The
// bytes per interval appear in the interrupt cases and not for bulk or control.
TEST(DecodeEndpointDescriptor, CompanionByTransferTypeWhateverTheRelease) {
    struct Case {
        std::uint16_t usbRelease;
        // The transfer type of the endpoint the companion belongs to: 0 control, 2 bulk, 3
        // interrupt. The companion's own bytes do not contain it, so the caller has to pass it on.
        std::uint8_t type;
        std::vector<std::uint8_t> bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {0x0300, 2, {6, 0x30, 15, 4, 0, 0}, {"bMaxBurst:=15", "bmAttributes:=4 (16 MaxStreams)"}},
        // A bulk endpoint without streams (an RTL8156 adapter's): not one stream.
        {0x0320, 2, {6, 0x30, 3, 0, 0, 0}, {"bMaxBurst:=3", "bmAttributes:=0 (no streams)"}},
        {0x0300,
         2,
         {6, 0x30, 16, 17, 0, 0},
         {"bMaxBurst:=Illegal value of 16", "bmAttributes:=Illegal value of 17 for bulk endpoint"}},
        {0x0300,
         3,
         {6, 0x30, 1, 2, 0x00, 0x04},
         {"bMaxBurst:=1", "bmAttributes:=2 (Mult: 2,  max number of packets: 6)",
          "wBytesPerInterval:=1024"}},
        {0x0300,
         0,
         {6, 0x30, 0, 1, 0, 0},
         {"bMaxBurst:=0", "bmAttributes:=Illegal value of 1 control endpoint"}},
        // USB 3.1 and 3.2 devices have them too.
        {0x0310,
         3,
         {6, 0x30, 0, 0, 2, 0},
         {"bMaxBurst:=0", "bmAttributes:=0 (Mult: 0,  max number of packets: 1)",
          "wBytesPerInterval:=2"}},
        {0x0320, 2, {6, 0x30, 15, 5, 0, 0}, {"bMaxBurst:=15", "bmAttributes:=5 (32 MaxStreams)"}},
        // A device reporting 2.10 that describes SuperSpeed endpoints all the same.
        {0x0210,
         3,
         {6, 0x30, 0, 0, 2, 0},
         {"bMaxBurst:=0", "bmAttributes:=0 (Mult: 0,  max number of packets: 1)",
          "wBytesPerInterval:=2"}},
    };
    for (const auto& c : cases) {
        BusProbeDevice device;
        device.setUsbRelease(c.usbRelease);
        device.addProperty("Configuration", "", 0);
        device.addProperty("Interface", "", 1);
        DecodeEndpointDescriptor::decodeBytesCompanion(view(c.bytes), device, c.type);
        // No endpoint was added before, so the companion is the first child of the interface; it
        // is a sibling of endpoints and not their child.
        const OutlineViewNode& companion =
            device.rootNode().children()[0].children()[0].children().at(0);
        EXPECT_EQ(companion.name(), "SuperSpeed Endpoint Companion");
        EXPECT_EQ(childLines(companion), c.lines);
    }
}

// The power-on time is stored in steps of 2 ms, so 50 reads as 100 ms. Characteristics 0x89 are
// 1000 1001 in binary: individual switching, standalone, individual overcurrent protection, 8 bit
// times, port indicators. The same field in a 1.10 hub, 0xE0, has its upper three bits set, yet
// the text mentions neither bit times nor indicators.
TEST(DecodeHubDescriptor, Usb2AndSuperSpeedForms) {
    // The port bitmaps start with a reserved bit, so 7 ports fit a byte while 10 need a word:
    // 0x00, 0x06 is read low byte first as 0x600. The SuperSpeed form has latency and delay
    // instead of a power mask; its delay bytes 0xE0, 0x04 are 0x04E0 = 1248 ns.
    struct Case {
        std::uint16_t usbRelease;
        std::vector<std::uint8_t> bytes;
        std::vector<std::string> lines; // after the length node
    } cases[] = {
        {0x0200,
         {9, 0x29, 7, 0x89, 0x00, 50, 100, 0x1E, 0xFF},
         {"Number of Ports:=0x07",
          "Hub Characteristics:=0x89 (Individually switched standalone hub with individual port "
          "overcurrent protection requiring 8 FS bit times and having port indicators)",
          "PowerOnToGood time:=100 ms", "Controller current:=100 mA",
          "Device Removable (byte):=0x1e", "Port Power Control Mask (byte):=0xff"}},
        // USB 2.10 hubs carry think time and port indicators as 2.00 ones do; USB 1.1 hubs
        // reserve those bits.
        {0x0210,
         {11, 0x29, 10, 0x62, 0x00, 1, 0, 0x00, 0x06, 0xFF, 0x07},
         {"Number of Ports:=0x0A",
          "Hub Characteristics:=0x62 (Non-switched standalone hub with global overcurrent "
          "protection requiring 32 FS bit times and  no port indicators)",
          "PowerOnToGood time:=2 ms", "Controller current:=0 mA", "Device Removable (word):=0x600",
          "Port Power Control Mask (word):=0x7ff"}},
        {0x0310,
         {12, 0x2A, 4, 0x09, 0x00, 50, 144, 0, 0xE0, 0x04, 0x1E, 0x00},
         {"Number of Ports:=0x04",
          "Hub Characteristics:=0x9 (Individually switched standalone hub with individual port "
          "overcurrent protection)",
          "PowerOnToGood time:=100 ms", "Controller current:=144 mA",
          "Header decode latency:=0.0 \xC2\xB5secs", "Hub delay time:=1248 ns",
          "Device Removable (byte):=0x1e"}},
        {0x0110,
         {9, 0x29, 4, 0xE0, 0x00, 50, 100, 0x00, 0xFF},
         {"Number of Ports:=0x04",
          "Hub Characteristics:=0xe0 (Gang switched standalone hub with global overcurrent "
          "protection)",
          "PowerOnToGood time:=100 ms", "Controller current:=100 mA",
          "Device Removable (byte):=0x0", "Port Power Control Mask (byte):=0xff"}},
        // More than 15 ports: neither bitmap; a short delivery reads missing bytes as 0.
        {0x0200,
         {9, 0x29, 16, 0x18},
         {"Number of Ports:=0x10",
          "Hub Characteristics:=0x18 (Gang switched standalone hub with no overcurrent protection "
          "requiring 8 FS bit times and  no port indicators)",
          "PowerOnToGood time:=0 ms", "Controller current:=0 mA"}},
    };
    for (const auto& c : cases) {
        BusProbeDevice device;
        // The release has to be set before decoding, because it selects the form; the speed plays
        // no part in these cases.
        device.setUsbRelease(c.usbRelease);
        DecodeHubDescriptor::decodeBytes(view(c.bytes), device);
        const OutlineViewNode& hub = device.rootNode().children().at(0);
        EXPECT_EQ(hub.name(), "Hub Descriptor");
        auto lines = childLines(hub);
        ASSERT_FALSE(lines.empty());
        // The length shown is the descriptor's own first byte, not the number of bytes delivered:
        // the last case says 9 and has 4.
        EXPECT_EQ(lines[0], "Length (and contents):=" + std::to_string(c.bytes[0]));
        EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), c.lines);
    }
}

// A BOS with three capabilities, 5 + 7 + 10 + 20 = 42 bytes. They begin at offsets 5, 12 and 22.
// The tests below patch or cut it by these offsets, so a change in the layout must be carried over
// to them.
std::vector<std::uint8_t> sampleBos() {
    return {5,    15,   42,   0,    3,                                  // header
            7,    16,   2,    0x02, 0,    0,    0,                      // USB 2.0 extension
            10,   16,   3,    0x02, 0x0F, 0,    3,    12,   0x00, 0x08, // SuperSpeed
            20,   16,   4,    0,    0xEA, 0xD9, 0x80, 0x7C, 0xDF, 0xA1, // container ID
            0x49, 0x1B, 0xA9, 0x0F, 0xCE, 0x61, 0xC4, 0x95, 0xB8, 0x4D};
}

// Descriptor fields are stored low byte first: 0x0000A406 becomes 06 A4 00 00.
void appendLe32(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// The text of the capabilities of a BOS holding the one capability `cap` (its bLength is set
// here), read whole from a device that answers it.
std::string decodedCapability(std::vector<std::uint8_t> cap) {
    // Callers put a placeholder in the first byte. The length has to be right, since the decoder
    // moves to the next capability by it.
    cap[0] = static_cast<std::uint8_t>(cap.size());
    // The total length uses just its low byte here, so the capability may have at most 250 bytes.
    std::vector<std::uint8_t> bos = {5, 15, static_cast<std::uint8_t>(5 + cap.size()), 0, 1};
    bos.insert(bos.end(), cap.begin(), cap.end());
    ReplayUsbDevice usb(deviceAnswering({{0x0F00, bos}}));
    BusProbeDevice device;
    // Hands over the 5-byte header alone; the decoder learns the total length from it and reads
    // the whole BOS from the device.
    DecodeBOSDescriptor::decodeBytes(DescriptorBytes(std::span(bos).first(5)), device, usb);
    // Child 0 of the section is the length node with the raw dump, child 1 the count node that
    // holds the capabilities.
    return device.rootNode().children().at(0).childAtIndex(1)->stringRepresentation(0);
}

TEST(DecodeBOSDescriptor, CapabilitiesOfASuperSpeedDevice) {
    ReplayUsbDevice usb(deviceAnswering({{0x0F00, sampleBos()}}));
    BusProbeDevice device;
    auto bos = sampleBos();
    DecodeBOSDescriptor::decodeBytes(DescriptorBytes(std::span(bos).first(5)), device, usb);
    const OutlineViewNode& section = device.rootNode().children().at(0);
    EXPECT_EQ(section.name(), "BOS Descriptor");
    ASSERT_EQ(section.childrenCount(), 2u);
    // 42 bytes make three dump lines of 16, 16 and 10 bytes.
    EXPECT_EQ(section.childAtIndex(0)->childrenCount(), 3u); // the raw dump
    const OutlineViewNode& caps = *section.childAtIndex(1);
    EXPECT_EQ(caps.name() + "=" + caps.value(), "Number of Capability Descriptors:=3");
    // The exit latencies are just past their limits: 12 where U1 allows at most 10, and 0x00, 0x08
    // = 2048 where U2 allows 2047. In the container ID the first three groups are stored low byte
    // first, so EA D9 80 7C reads 7c80d9ea, while the remaining eight bytes keep their order.
    EXPECT_EQ(caps.stringRepresentation(0),
              "USB 2.0 Extension:   2\n"
              "    bmAttributes:   0x00000002\n"
              "       Bit 1:  Link Power Management supported\n"
              "SuperSpeed USB Device:   3\n"
              "    bmAttributes:   0x00000002\n"
              "       Bit 1:  Latency Tolerance Messages supported\n"
              "    wSpeedsSupported:   0x000f\n"
              "       Bit 0:  Low Speed supported\n"
              "       Bit 1:  Full Speed supported\n"
              "       Bit 2:  High Speed supported\n"
              "       Bit 3:  Super Speed (5Gbps) supported\n"
              "    bFunctionalitySupport:   0x0003:  Super Speed Only\n"
              "    bU1ExitLat:   Illegal value of 12\n"
              "    wU2ExitLat:   Illegal value of 2048\n"
              "ContainerID:   7c80d9ea-a1df-1b49-a90f-ce61c495b84d\n");
}

// The USB 2.0 extension's Link Power Management attributes: the recommended latencies are
// shown, with their time, only when their valid bits say they mean something.
TEST(DecodeBOSDescriptor, Usb2ExtensionShowsItsLinkPowerManagementLatencies) {
    // 0xA406 and 0xA41E carry the same latencies, 4 in bits 8-11 and 10 in bits 12-15, but just
    // the second has the valid bits 3 and 4, so the first shows none. 0xF016 has bit 4 without bit
    // 3 and shows the deep latency alone.
    struct Case {
        std::uint32_t attributes;
        const char* lines;
    } cases[] = {
        {0x00000002, "    bmAttributes:   0x00000002\n"
                     "       Bit 1:  Link Power Management supported\n"},
        {0x0000A406, "    bmAttributes:   0x0000a406\n"
                     "       Bit 1:  Link Power Management supported\n"
                     "       Bit 2:  BESL and Alternate HIRD definitions supported\n"},
        {0x0000A41E, "    bmAttributes:   0x0000a41e\n"
                     "       Bit 1:  Link Power Management supported\n"
                     "       Bit 2:  BESL and Alternate HIRD definitions supported\n"
                     "       Bit 3:  Recommended Baseline BESL valid\n"
                     "       Bits 11:8:  Recommended Baseline BESL 4 (400 \xC2\xB5s)\n"
                     "       Bit 4:  Recommended Deep BESL valid\n"
                     "       Bits 15:12:  Recommended Deep BESL 10 (5000 \xC2\xB5s)\n"},
        {0x0000F016, "    bmAttributes:   0x0000f016\n"
                     "       Bit 1:  Link Power Management supported\n"
                     "       Bit 2:  BESL and Alternate HIRD definitions supported\n"
                     "       Bit 4:  Recommended Deep BESL valid\n"
                     "       Bits 15:12:  Recommended Deep BESL 15 (10000 \xC2\xB5s)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        std::vector<std::uint8_t> cap = {0, 16, 2};
        appendLe32(cap, c.attributes);
        EXPECT_EQ(decodedCapability(cap), std::string("USB 2.0 Extension:   2\n") + c.lines);
    }
}

// A SuperSpeedPlus capability: its attributes' counts, the lane counts, and each sublink speed
// attribute the count announces, as far as the capability's length holds them.
TEST(DecodeBOSDescriptor, SuperSpeedPlusShowsItsSublinkSpeeds) {
    // A printf format with three gaps: the raw attributes and the two counts taken from them. The
    // counts appear as stored, without adding one.
    const char* head = "SuperSpeedPlus USB Device:   10\n"
                       "    bmAttributes:   0x%8.8x\n"
                       "       Bits 4:0:  Sublink Speed Attribute Count %u\n"
                       "       Bits 8:5:  Sublink Speed ID Count %u\n"
                       "    wFunctionalitySupport:   0x1100\n"
                       "       Bits 3:0:  Minimum Sublink Speed Attribute ID 0\n"
                       "       Bits 11:8:  Minimum Rx Lane Count 1\n"
                       "       Bits 15:12:  Minimum Tx Lane Count 1\n";
    // In 0x000A40B0 the low four bits are ID 0, bits 4-5 = 3 mean Gb/s, bit 6 clear is symmetric,
    // bit 7 set is transmit, bits 14-15 = 1 are SuperSpeedPlus, and the upper half 0x000A is 10.
    // In 0x1388C0E1 bits 4-5 = 2 mean Mb/s and 0x1388 is 5000. The stored count is one less than
    // the number of attributes: 1 announces two, and the 3 in 0x23 announces four.
    struct Case {
        std::uint32_t attributes;
        std::vector<std::uint32_t> sublinks;
        const char* lines;
    } cases[] = {
        // Gen 2x1 (a modem's): one sublink speed, both directions at 10 Gb/s.
        {0x00000001,
         {0x000A4030, 0x000A40B0},
         "    bmSublinkSpeedAttr(0):   0x000a4030:  ID 0, 10 Gb/s, Symmetric, Receive, "
         "SuperSpeedPlus\n"
         "    bmSublinkSpeedAttr(1):   0x000a40b0:  ID 0, 10 Gb/s, Symmetric, Transmit, "
         "SuperSpeedPlus\n"},
        // Asymmetric lanes in Mb/s, a reserved link protocol; the count (4) promises more
        // attributes than the capability holds (1).
        {0x00000023,
         {0x1388C0E1},
         "    bmSublinkSpeedAttr(0):   0x1388c0e1:  ID 1, 5000 Mb/s, Asymmetric, Transmit, "
         "Reserved link protocol\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        std::vector<std::uint8_t> cap = {0, 16, 10, 0};
        appendLe32(cap, c.attributes);
        // The functionality field 0x1100, low byte first, and two reserved bytes; the sublink
        // attributes follow from offset 12.
        cap.insert(cap.end(), {0x00, 0x11, 0, 0});
        for (std::uint32_t sublink : c.sublinks)
            appendLe32(cap, sublink);
        // The filled-in head must fit here: snprintf would cut a longer one, and the comparison
        // would then fail for a reason unrelated to the decoder.
        char expected[512];
        std::snprintf(expected, sizeof expected, head, c.attributes, c.attributes & 0x1F,
                      (c.attributes >> 5) & 0xF);
        EXPECT_EQ(decodedCapability(cap), std::string(expected) + c.lines);
    }
}

TEST(DecodeBOSDescriptor, BrokenDescriptorsStopSafely) {
    auto bos = sampleBos();
    // The header still announces 42 bytes in the cases below, whatever the device then delivers.
    std::vector<std::uint8_t> header(bos.begin(), bos.begin() + 5);
    {
        // The full read fails: only the section node.
        ReplayUsbDevice usb(RecordedDevice{});
        BusProbeDevice device;
        DecodeBOSDescriptor::decodeBytes(view(header), device, usb);
        EXPECT_EQ(treeOf(device), "BOS Descriptor   \n");
    }
    {
        // A zero-length capability ends the walk; bNumDeviceCaps promises more than there is.
        auto broken = bos;
        broken[4] = 200;
        // Offset 12 is the length of the second capability. Moving on by zero would visit the same
        // bytes again, up to the promised count of 200, so the walk has to stop; just the USB 2.0
        // extension remains.
        broken[12] = 0;
        ReplayUsbDevice usb(deviceAnswering({{0x0F00, broken}}));
        BusProbeDevice device;
        DecodeBOSDescriptor::decodeBytes(view(header), device, usb);
        const auto& caps = *device.rootNode().children()[0].childAtIndex(1);
        EXPECT_EQ(caps.childrenCount(), 1u);
    }
    {
        // The device delivers less than wTotalLength: capabilities end with the data.
        std::vector<std::uint8_t> shortBos(bos.begin(), bos.begin() + 16);
        ReplayUsbDevice usb(deviceAnswering({{0x0F00, shortBos}}));
        BusProbeDevice device;
        DecodeBOSDescriptor::decodeBytes(view(header), device, usb);
        const auto& caps = *device.rootNode().children()[0].childAtIndex(1);
        ASSERT_EQ(caps.childrenCount(), 2u);
        EXPECT_EQ(caps.childAtIndex(1)->name(), "SuperSpeed USB Device:");
        EXPECT_EQ(childLines(*caps.childAtIndex(1))[0], "bmAttributes:=0x00000002");
    }
}

TEST(DecodeConfigurationDescriptor, NamesInterfacesAndEndsBrokenWalks) {
    // Offsets matter for the changes below: interface 0 begins at 9, its endpoint at 18, the zero
    // length sits at 25, and interface 1 begins at 32 and ends with byte 41.
    std::vector<std::uint8_t> config = {
        9, 2, 0,    0, 1, 1, 4,  0xE0, 50, // wTotalLength set below
        9, 4, 0,    1, 1, 3, 0,  0,    5,  // HID interface 0, alternate 1, string 5
        7, 5, 0x81, 3, 8, 0, 10, 0,    5,  0x82, 3, 8, 0, 10, // zero length: ends the walk
        9, 4, 1,    0, 0, 3, 0,  0,    0};
    config[2] = static_cast<std::uint8_t>(config.size());
    // The string keys join type 3 with the index: 0x0304 is string 4, named by the configuration,
    // and 0x0305 is string 5, named by the interface.
    RecordedDevice recording = deviceAnswering({{0x0200, config},
                                                {0x0304, stringDescriptor(u"Keys")},
                                                {0x0305, stringDescriptor(u"Pad")}});
    ReplayUsbDevice usb(recording);
    BusProbeDevice device;
    device.setUsbRelease(0x0200);
    device.setSpeed(kUSBDeviceSpeedFull);
    std::vector<std::uint8_t> header(config.begin(), config.begin() + 4);
    // The 1 is the current configuration's number. It equals the value in the descriptor, so the
    // section is marked "(current config)"; the second call below passes 2 and gets the plain
    // name.
    DecodeConfigurationDescriptor::decodeBytes(view(header), device, usb, 0, 1, false);

    const OutlineViewNode& section = device.rootNode().children().at(0);
    EXPECT_EQ(section.name(), "Configuration Descriptor (current config): ......................");
    EXPECT_EQ(section.value(), "\"Keys\"");
    auto lines = childLines(section);
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "Length (and contents):=" + std::to_string(config.size()));
    EXPECT_EQ(lines[3], "Attributes:=0xE0 (self-powered, remote wakeup)");
    // At full speed the step is 2 mA: 50 x 2.
    EXPECT_EQ(lines[4], "MaxPower:=100 mA");
    EXPECT_EQ(lines[5], "Interface #0 - HID (#1) ..............................................="
                        "\"Pad\"");
    // The illegal length becomes a node of the section, after the interface. Interface 1 lies
    // behind it and is never reached, which the size of 7 and the interface number 0 below
    // confirm.
    EXPECT_EQ(lines[6], "Illegal Descriptor:=Length of 0");
    EXPECT_EQ(device.currentInterfaceNumber(), 0);
    // The class of the last interface stays in the device after the walk, as later decoding
    // depends on it.
    EXPECT_EQ(device.lastInterfaceClassInfo().classNum(), 3);

    // A descriptor that would run past wTotalLength is not decoded.
    config[25] = 7;
    config[2] = 40;
    // This recording has no string answers, so the names below carry neither dots nor a value
    // although the descriptors still refer to strings 4 and 5.
    ReplayUsbDevice shorter(deviceAnswering({{0x0200, config}}));
    BusProbeDevice other;
    DecodeConfigurationDescriptor::decodeBytes(view({9, 2, 40, 0}), other, shorter, 0, 2, false);
    const OutlineViewNode& second = other.rootNode().children().at(0);
    EXPECT_EQ(second.name(), "Configuration Descriptor");
    const OutlineViewNode& interface = second.children().back();
    // The last child of the section is still interface 0: interface 1 was dropped as a whole, not
    // shown in part.
    EXPECT_EQ(interface.name(), "Interface #0 - HID (#1)");
    EXPECT_EQ(interface.children().back().name(), "Endpoint 0x82 - Interrupt Input");
}

TEST(DecodeConfigurationDescriptor, UnknownDescriptorsStayInsideTheirInterface) {
    // An OTG descriptor before any interface, then a vendor-class interface whose functional
    // descriptors come before its endpoints (as on cellular modems).
    std::vector<std::uint8_t> config = {
        9, 2,    0,    0,    1,    1,    0,    0x80, 50, // header
        3, 9,    0x03,                                   // OTG
        9, 4,    0,    0,    2,    0xFF, 0xFF, 0xFF, 0,  // interface 0, vendor class
        5, 0x24, 0,    0x10, 0x01,                       // functional descriptors
        4, 0x24, 2,    2,                                //
        7, 5,    0x81, 2,    0,    2,    0,              // endpoints
        7, 5,    0x01, 2,    0,    2,    0};
    // The sum of the parts, 9 + 3 + 9 + 5 + 4 + 7 + 7 = 44, small enough for the low byte alone.
    config[2] = static_cast<std::uint8_t>(config.size());
    ReplayUsbDevice usb(deviceAnswering({{0x0200, config}}));
    BusProbeDevice device;
    device.setUsbRelease(0x0200);
    device.setSpeed(kUSBDeviceSpeedHigh);
    DecodeConfigurationDescriptor::decodeBytes(view({9, 2, config[2], 0}), device, usb, 0, 1,
                                               false);

    const OutlineViewNode& section = device.rootNode().children().at(0);
    std::vector<std::string> names;
    for (const auto& child : section.children())
        names.push_back(child.name());
    // Second to last in the section, directly before the interface: with no interface open yet,
    // the dump belongs to the configuration.
    EXPECT_EQ(names.at(names.size() - 2), "Raw Descriptor (hex)") << "the OTG descriptor";
    const OutlineViewNode& interface = section.children().back();
    EXPECT_EQ(interface.name(), "Interface #0 - Vendor-specific");
    names.clear();
    for (const auto& child : interface.children())
        names.push_back(child.name());
    // The two dumps stand between the interface's own fields and its endpoints, in the order of
    // the bytes. Were they attached to the section, they would be missing here and the interface
    // would no longer be its last child.
    EXPECT_EQ(names, (std::vector<std::string>{"Alternate Setting", "Number of Endpoints",
                                               "Interface Class:", "Interface Subclass:",
                                               "Interface Protocol:", "Raw Descriptor (hex)",
                                               "Raw Descriptor (hex)", "Endpoint 0x81 - Bulk Input",
                                               "Endpoint 0x01 - Bulk Output"}));
}

} // namespace
} // namespace moorline
