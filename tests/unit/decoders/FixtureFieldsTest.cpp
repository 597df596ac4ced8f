// The class-specific fields of the recorded real devices, checked against values computed here
// from their raw configuration descriptors with this file's own table of the class
// specifications' layouts (CDC 1.2 with ECM 1.2, NCM 1.0 and MBIM 1.0; USB MIDI 1.0; Audio 1.0
// endpoints; USB 3.2 endpoint companions). The table knows offsets, sizes and labels only, so
// a decoder that reads the wrong byte, skips a field or names a defined subtype reserved fails
// here, whatever its reviewed dump says.
#include "monitor/usbprobe/BusProber.h"
#include "platform/replay/RecordedBusReader.h"
#include "platform/replay/ReplayUsbHost.h"
#include "tests/unit/usbprobe/UsbTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace moorline::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The buffer holds 63 characters and a terminator, and snprintf cuts longer text instead of
// overrunning it. The pattern must consume exactly one unsigned argument.
std::string format(const char* pattern, unsigned value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// Reads a little-endian number of up to four bytes: 0x10 0x01 at the offset gives 0x0110. Bytes
// past the end of the descriptor count as zero, so a short descriptor yields a value instead of an
// out-of-range read.
unsigned le(const Bytes& d, std::size_t offset, std::size_t size) {
    unsigned value = 0;
    for (std::size_t i = 0; i < size; ++i)
        value |= static_cast<unsigned>(offset + i < d.size() ? d[offset + i] : 0) << (8 * i);
    return value;
}

// The text of a string descriptor as the recording answers it (ASCII), or nothing.
std::string stringText(const RecordedDevice& device, unsigned index, bool* found) {
    // The key is the standard GET_DESCRIPTOR request: 0x80 is device to host, 6 the request, 0x03
    // in the high byte of the value the string type with the index below it, and 0x0409 US
    // English.
    auto it = device.requests.find(RecordedRequestKey{
        0x80, 6, static_cast<std::uint16_t>(0x0300 | index), 0x0409, std::nullopt});
    *found = index != 0 && it != device.requests.end() && it->second.data.size() > 2;
    std::string text;
    // The first two bytes are the descriptor's length and type; UTF-16LE units follow, of which
    // only the low byte is kept. A lone last byte is dropped by the i + 1 test.
    if (*found)
        for (std::size_t i = 2; i + 1 < it->second.data.size(); i += 2)
            text += static_cast<char>(it->second.data[i]);
    return text;
}

// Selects both the width read from the descriptor and the way the number is printed, which has to
// match the text of the probe's tree exactly.
enum class Kind { U8, U16, Bcd, Hex8, Hex32, String };

struct Field {
    const char* label;
    std::size_t offset;
    Kind kind;
};

// Reads a field from the raw bytes and formats it. Only the String kind needs the device, to look
// up the recorded text behind the index.
std::string valueOf(const Field& f, const Bytes& d, const RecordedDevice& device) {
    switch (f.kind) {
    case Kind::U8:
        return format("%u", le(d, f.offset, 1));
    case Kind::U16:
        return format("%u", le(d, f.offset, 2));
    case Kind::Bcd: {
        // Each byte is printed as two hex digits, which for BCD are the decimal digits: 0x0110
        // becomes "01.10".
        unsigned v = le(d, f.offset, 2);
        return format("%02x", v >> 8) + "." + format("%02x", v & 0xFF);
    }
    case Kind::Hex8:
        return format("0x%02X", le(d, f.offset, 1));
    case Kind::Hex32:
        return format("0x%08X", le(d, f.offset, 4));
    case Kind::String: {
        // An index whose string was recorded prints as 2 "Dock". Index 0, or an index without a
        // usable recorded answer, prints as the number followed by (none).
        unsigned index = le(d, f.offset, 1);
        bool found = false;
        std::string text = stringText(device, index, &found);
        return found ? format("%u", index) + " \"" + text + "\"" : format("%u (none)", index);
    }
    }
    return {};
}

// Describes one descriptor as a heading, fields at fixed offsets and, where list is set, a run of
// one-byte entries after them.
struct Layout {
    const char* heading;
    std::vector<Field> fields;
    // A trailing list of one-byte fields: its label, first offset and where its count is
    // (0: up to the end of the descriptor).
    const char* list = nullptr;
    std::size_t listOffset = 0;
    std::size_t countOffset = 0;
};

// CDC 1.2 functional descriptors (bDescriptorSubtype) that the recorded devices carry.
const Layout* cdcLayout(unsigned subtype) {
    // The layouts are static because the function returns pointers to them; the callers use those
    // pointers after it has returned.
    static const Layout header{"Comm Class Header Functional Descriptor",
                               {{"bcdCDC:", 3, Kind::Bcd}}};
    static const Layout callManagement{
        "Comm Class Call Management Functional Descriptor",
        {{"bmCapabilities:", 3, Kind::Hex8}, {"bDataInterface:", 4, Kind::U8}}};
    static const Layout acm{"Comm Class Abstract Control Management Functional Descriptor",
                            {{"bmCapabilities:", 3, Kind::Hex8}}};
    // The count offset is 0, so the subordinate interfaces run from byte 4 to the end: a five-byte
    // descriptor names one, a six-byte descriptor two.
    static const Layout unionFd{"Comm Class Union Functional Descriptor",
                                {{"bControlInterface:", 3, Kind::U8}},
                                "bSubordinateInterface",
                                4,
                                0};
    static const Layout ethernet{"Comm Class Ethernet Networking Functional Descriptor",
                                 {{"iMACAddress:", 3, Kind::String},
                                  {"bmEthernetStatistics:", 4, Kind::Hex32},
                                  {"wMaxSegmentSize:", 8, Kind::U16},
                                  {"bNumberPowerFilters:", 12, Kind::U8}}};
    static const Layout ncm{
        "Comm Class NCM Functional Descriptor",
        {{"bcdNcmVersion:", 3, Kind::Bcd}, {"bmNetworkCapabilities:", 5, Kind::Hex8}}};
    static const Layout mbim{"Comm Class MBIM Functional Descriptor",
                             {{"bcdMBIMVersion:", 3, Kind::Bcd},
                              {"wMaxControlMessage:", 5, Kind::U16},
                              {"bNumberFilters:", 7, Kind::U8},
                              {"bMaxFilterSize:", 8, Kind::U8},
                              {"wMaxSegmentSize:", 9, Kind::U16},
                              {"bmNetworkCapabilities:", 11, Kind::Hex8}}};
    static const Layout mbimExtended{"Comm Class MBIM Extended Functional Descriptor",
                                     {{"bcdMBIMExtendedVersion:", 3, Kind::Bcd},
                                      {"bMaxOutstandingCommandMessages:", 5, Kind::U8},
                                      {"wMTU:", 6, Kind::U16}}};
    switch (subtype) {
    case 0x00:
        return &header;
    case 0x01:
        return &callManagement;
    case 0x02:
        return &acm;
    case 0x06:
        return &unionFd;
    case 0x0F:
        return &ethernet;
    case 0x1A:
        return &ncm;
    case 0x1B:
        return &mbim;
    case 0x1C:
        return &mbimExtended;
    // A subtype without a layout adds no expected lines, so such a descriptor is left unchecked
    // rather than failing the test.
    default:
        return nullptr;
    }
}

// USB MIDI 1.0 class-specific MIDIStreaming interface descriptors.
const Layout* midiLayout(unsigned subtype) {
    static const Layout header{"MIDI Streaming Class Specific Header",
                               {{"bcdMSC:", 3, Kind::Bcd}, {"wTotalLength:", 5, Kind::U16}}};
    static const Layout inJack{"MIDI Streaming Class Specific MIDI IN Jack",
                               {{"bJackID:", 4, Kind::U8}, {"iJack:", 5, Kind::String}}};
    // Subtype 3, the OUT jack, is not here because the offset of its name depends on its number of
    // pins; expectedLines() works that out itself.
    switch (subtype) {
    case 1:
        return &header;
    case 2:
        return &inJack;
    default:
        return nullptr;
    }
}

void expectLayout(const Layout& layout, const Bytes& d, const RecordedDevice& device,
                  std::vector<std::string>& out) {
    // A heading has no value, so it ends in a bare "=". That is the form collectLines() gives a
    // node with an empty value.
    out.push_back(std::string(layout.heading) + "=");
    for (const Field& f : layout.fields)
        out.push_back(std::string(f.label) + "=" + valueOf(f, d, device));
    if (!layout.list)
        return;
    // With a count the list ends at its first offset plus that count: an endpoint with 2 in byte 3
    // and a list from byte 4 ends before byte 6.
    std::size_t end =
        layout.countOffset ? layout.listOffset + le(d, layout.countOffset, 1) : d.size();
    // The second bound stops a count larger than the descriptor from reading past its bytes.
    for (std::size_t i = 0; layout.listOffset + i < end && layout.listOffset + i < d.size(); ++i)
        out.push_back(std::string(layout.list) + "(" + std::to_string(i) + "):" + "=" +
                      format("%u", d[layout.listOffset + i]));
}

// The lines the class specifications make of one configuration, in descriptor order.
std::vector<std::string> expectedLines(const Bytes& config, const RecordedDevice& device) {
    std::vector<std::string> out;
    // A class-specific descriptor does not say which class it belongs to, and a companion does not
    // repeat its endpoint's type. Both are remembered from the latest interface and endpoint
    // descriptor, so the walk must keep descriptor order.
    unsigned interfaceClass = 0, interfaceSubclass = 0, endpointType = 0;
    // Bytes 2 and 3 hold the total length the configuration claims. The smaller of that and the
    // recorded size bounds the walk.
    std::size_t end = std::min<std::size_t>(le(config, 2, 2), config.size());
    // Starts behind the configuration descriptor by adding its own length. An empty recording
    // starts at the end, so the body never runs.
    for (std::size_t offset = config.empty() ? end : config[0]; offset + 2 <= end;) {
        std::size_t length = config[offset];
        // A zero length would keep the offset where it is forever, and a length beyond the end
        // would copy bytes that do not exist.
        if (length == 0 || offset + length > end)
            break;
        Bytes d(config.begin() + static_cast<long>(offset),
                config.begin() + static_cast<long>(offset + length));
        offset += length;
        unsigned type = d[1];
        if (type == 4) {
            interfaceClass = d[5];
            interfaceSubclass = d[6];
        } else if (type == 5) {
            // The low two bits are the transfer type: 0 control, 1 isochronous, 2 bulk, 3
            // interrupt.
            endpointType = d[3] & 3;
            // Audio 1.0 and MIDI 1.0 endpoints: bRefresh and bSynchAddress follow bInterval.
            if (interfaceClass == 1 && length >= 9) {
                out.push_back("bRefresh:=" + format("%u", d[7]));
                out.push_back("bSynchAddress:=" + format("0x%02X", d[8]));
            }
        } else if (type == 0x30) {
            out.push_back("SuperSpeed Endpoint Companion=");
            out.push_back("bMaxBurst:=" + format("%u", d[2]));
            // The bytes per interval are expected for isochronous and interrupt endpoints only.
            // The type comes from the endpoint descriptor that precedes the companion.
            if (endpointType == 1 || endpointType == 3)
                out.push_back("wBytesPerInterval:=" + format("%u", le(d, 4, 2)));
        } else if (type == 0x24 && interfaceClass == 2) {
            if (const Layout* layout = cdcLayout(d[2]))
                expectLayout(*layout, d, device, out);
        } else if (type == 0x24 && interfaceClass == 1 && interfaceSubclass == 3) {
            if (const Layout* layout = midiLayout(d[2]))
                expectLayout(*layout, d, device, out);
            if (d[2] == 3) { // MIDI OUT jack: its sources, then its name
                out.push_back("MIDI Streaming Class Specific MIDI OUT Jack=");
                out.push_back("bJackID:=" + format("%u", d[4]));
                out.push_back("bNrInputPins:=" + format("%u", d[5]));
                // Each source takes two bytes, the jack and its pin. Testing the pin's offset
                // covers both, so a pin count that is too large ends the list at the last complete
                // pair.
                for (unsigned p = 0; p < d[5] && 7 + 2 * p < d.size(); ++p) {
                    out.push_back("baSourceID(" + std::to_string(p) +
                                  "):=" + format("%u", d[6 + 2 * p]));
                    out.push_back("baSourcePin(" + std::to_string(p) +
                                  "):=" + format("%u", d[7 + 2 * p]));
                }
                // The name index follows the pairs: with one pin it is byte 8, with two pins byte
                // 10. If that lies past the end, it reads as 0 and the line says (none).
                Field name{"iJack:", 6 + 2 * static_cast<std::size_t>(d[5]), Kind::String};
                out.push_back(std::string("iJack:=") + valueOf(name, d, device));
            }
        } else if (type == 0x25 && interfaceClass == 1 && interfaceSubclass == 3 && d[2] == 1) {
            // Here the list has a count, in byte 3, so trailing bytes beyond the announced jacks
            // are not expected in the tree.
            Layout endpoint{"Class-Specific MS Bulk Data Endpoint",
                            {{"bNumEmbMIDIJack:", 3, Kind::U8}},
                            "baAssocJackID",
                            4,
                            3};
            expectLayout(endpoint, d, device, out);
        }
    }
    return out;
}

// Flattens the tree in pre-order, each node before its children, which matches the descriptor
// order of the expected lines. The root itself is left out, and so is the depth.
void collectLines(const OutlineViewNode& node, std::vector<std::string>& out) {
    for (const OutlineViewNode& child : node.children()) {
        out.push_back(child.name() + "=" + child.value());
        collectLines(child, out);
    }
}

// Every expected line appears in the tree, in order (other lines may stand between them).
void expectInOrder(const std::vector<std::string>& tree, const std::vector<std::string>& expected) {
    // Takes the first match after the previous one, which is enough to find the lines in order if
    // they are there. A line expected twice must also stand in the tree twice, since the search
    // resumes behind each match.
    std::size_t at = 0;
    for (const std::string& line : expected) {
        std::size_t found = at;
        while (found < tree.size() && tree[found] != line)
            ++found;
        // A fatal assertion leaves only this function, so the test goes on with the next device
        // after a miss.
        ASSERT_LT(found, tree.size()) << "missing, or out of order: " << line;
        at = found + 1;
    }
}

// Fills the listener's place without reacting; the test reads the device list itself once
// refreshData() has returned.
class NoListener : public BusProberListener {
public:
    void busProberInformationDidChange(BusProber&) override {}
};

TEST(FixtureFields, ClassFieldsOfEveryRecordingMatchTheirBytes) {
    // Every recording in tests/fixtures/usb and the real dock (its Ethernet adapter's CDC
    // configuration among them).
    std::vector<std::string> fixtures = {"resources/buses/sample-dock.json"};
    // The paths are made relative to the source directory so that they have the same form as the
    // first entry when loadBus() gets them.
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(fixturePath("tests/fixtures/usb")))
        if (entry.path().extension() == ".json")
            fixtures.push_back(std::filesystem::relative(entry.path(), MOORLINE_SOURCE_DIR));
    std::size_t checked = 0;
    for (const std::string& fixture : fixtures) {
        SCOPED_TRACE(fixture);
        RecordedBus bus = loadBus(fixture);
        ReplayUsbHost host(bus);
        NoListener listener;
        BusProbeDeviceList devices;
        auto prober = BusProber::initWithListener(&listener, devices, host,
                                                  [](const std::string&) { return false; });
        prober->refreshData(true);
        // The loop below pairs probed and recorded devices by position, so a difference in number
        // has to stop the test here.
        ASSERT_EQ(devices.size(), bus.devices.size());
        for (std::size_t i = 0; i < bus.devices.size(); ++i) {
            const RecordedDevice& recorded = bus.devices[i];
            SCOPED_TRACE(recorded.name);
            std::vector<std::string> expected;
            // The lines of all configurations are joined in recorded order, so the tree must also
            // show the configurations in that order.
            for (const RecordedAnswer& config : recorded.configurationDescriptors) {
                std::vector<std::string> lines = expectedLines(config.data, recorded);
                expected.insert(expected.end(), lines.begin(), lines.end());
            }
            std::vector<std::string> tree;
            collectLines(devices[i].rootNode(), tree);
            expectInOrder(tree, expected);
            checked += expected.size();
        }
    }
    // The recordings carry these descriptors; a walk that found none checked nothing.
    EXPECT_GT(checked, 100u);
}

} // namespace
} // namespace moorline::test
