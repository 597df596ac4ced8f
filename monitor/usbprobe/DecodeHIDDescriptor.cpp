#include "monitor/usbprobe/DecodeHIDDescriptor.h"

#include "monitor/usbprobe/BusProbeDevice.h"
#include "monitor/usbprobe/DescriptorDecoder.h"
#include "monitor/usbprobe/HIDUsageTables.h"
#include "monitor/usbprobe/ProbeHelpers.h"
#include "platform/UsbHost.h"

#include <string>
#include <vector>

namespace moorline {

namespace {

constexpr std::uint8_t kHIDReportDesc = 0x22;
constexpr std::uint8_t kHIDPhysicalDesc = 0x23;

// Node texts are held in fixed buffers of this size on every platform the tree is shown on;
// deeply nested collections would otherwise grow indentation without bound.
constexpr std::size_t kNodeTextLimit = 499;

void decodeDFUFunctional(DescriptorBytes desc, BusProbeDevice& thisDevice) {
    unsigned attributes = desc.u8(2);
    thisDevice.addProperty("DFU Functional Descriptor", "", 2);
    thisDevice.addProperty(
        "bmAttributes:",
        ProbeFormat(
            "0x%02x (%sDownload, %sUpload, %sManifestation Tolerant, Reserved bits: 0x%02x)",
            attributes, (attributes & 1) ? "" : "No ", (attributes & 2) ? "" : "No ",
            (attributes & 4) ? "" : "Not ", attributes & ~7u)
            .c_str(),
        3);
    thisDevice.addProperty("wDetachTimeout:", ProbeFormat("%u ms", desc.u16(3)).c_str(), 3);
    thisDevice.addProperty("wTransferSize:", ProbeFormat("%u bytes", desc.u16(5)).c_str(), 3);
}

void decodeCCID(DescriptorBytes desc, BusProbeDevice& thisDevice) {
    thisDevice.addProperty("CCID Descriptor", "", 2);
    DescriptorDecoder::dumpRawDescriptor(desc, thisDevice, 3);
    auto field = [&](const char* name, const std::string& value) {
        thisDevice.addProperty(name, value.c_str(), 3);
    };
    field("bcdCCID:", ProbeFormat("%04x", desc.u16(2)));
    field("bMaxSlotIndex:", ProbeFormat("%u", desc.u8(4)));
    field("bVoltageSupport:", ProbeFormat("%u", desc.u8(5)));
    field("dwProtocols:", ProbeFormat("%08x", desc.u32(6)));
    field("dwDefaultClock:", ProbeFormat("%u", desc.u32(10)));
    field("dwMaximumClock:", ProbeFormat("%u", desc.u32(14)));
    field("bNumClockSupported:", ProbeFormat("%u", desc.u8(18)));
    field("dwDataRate:", ProbeFormat("%u", desc.u32(19)));
    field("dwMaxDataRate:", ProbeFormat("%u", desc.u32(23)));
    field("bNumDataRatesSupported:", ProbeFormat("%u", desc.u8(27)));
    field("dwMaxIFSD:", ProbeFormat("%08x", desc.u32(28)));
    field("dwSyncProtocols:", ProbeFormat("%08x", desc.u32(32)));
    field("dwMechanical:", ProbeFormat("%08x", desc.u32(36)));
    field("dwFeatures:", ProbeFormat("%08x", desc.u32(40)));
    field("dwMaxCCIDMessageLength:", ProbeFormat("%u", desc.u32(44)));
    field("bClassGetResponse:", ProbeFormat("%u", desc.u8(48)));
    field("bClassEnvelope:", ProbeFormat("%u", desc.u8(49)));
    field("wLcdLayout:", ProbeFormat("%04x", desc.u16(50)));
    field("bPINSupport:", ProbeFormat("%u", desc.u8(52)));
    field("bMaxCCIDBusySlots:", ProbeFormat("%u", desc.u8(53)));
}

// Fetches the interface's report descriptor. What counts is that every declared byte arrived:
// like the other descriptor reads, a request that reports an error after delivering all of
// them still shows them.
bool readReportDescriptor(UsbDevice& deviceIntf, std::int32_t interfaceNumber, std::uint16_t length,
                          std::vector<std::uint8_t>& report) {
    report.assign(length, 0);
    UsbSetup setup;
    setup.bmRequestType = 0x81; // device-to-host, standard, interface
    setup.bRequest = 6;         // GET_DESCRIPTOR
    setup.wValue = static_cast<std::uint16_t>(kHIDReportDesc << 8);
    setup.wIndex = static_cast<std::uint16_t>(interfaceNumber);
    setup.wLength = length;
    std::uint32_t transferred = 0;
    deviceIntf.deviceRequest(setup, report, transferred);
    return transferred == length;
}

void decodeHID(DescriptorBytes desc, BusProbeDevice& thisDevice, UsbDevice& deviceIntf,
               bool isinCurrentConfig) {
    thisDevice.addProperty("HID Descriptor", "", 2);
    thisDevice.addNumberProperty("Descriptor Version Number:", desc.u16(2), 2, 3, 1);
    thisDevice.addNumberProperty("Country Code:", desc.u8(4), 1, 3, 0);
    unsigned count = desc.u8(5);
    thisDevice.addNumberProperty("Descriptor Count:", count, 1, 3, 0);

    for (unsigned i = 1; i <= count; ++i) {
        std::size_t offset = 6 + 3 * (i - 1);
        // Entries the descriptor does not hold completely are not shown.
        if (offset + 3 > desc.size())
            break;
        std::uint8_t type = desc.u8(offset);
        std::uint16_t length = desc.u16(offset + 1);

        thisDevice.addProperty(ProbeFormat("Descriptor %u", i).c_str(), "", 3);
        const char* typeName = type == kUSBHIDDesc        ? "  (HID Descriptor)"
                               : type == kHIDReportDesc   ? "  (Report Descriptor)"
                               : type == kHIDPhysicalDesc ? "  (Physical Descriptor)"
                                                          : "";
        thisDevice.addProperty("Type:", (ProbeFormatNumber(type, 1, 1) + typeName).c_str(), 4);

        const char* lengthName = "Length:";
        if (type == kHIDReportDesc)
            lengthName = isinCurrentConfig ? "Length (and contents):"
                                           : "Length (interface does not currently exist):";
        thisDevice.addProperty(lengthName, ProbeFormat("%u", length).c_str(), 4);

        // An empty report descriptor has nothing to fetch or show.
        if (type != kHIDReportDesc || !isinCurrentConfig || length == 0)
            continue;
        std::vector<std::uint8_t> report;
        if (!readReportDescriptor(deviceIntf, thisDevice.currentInterfaceNumber(), length, report))
            continue;
        DescriptorBytes reportBytes(report);
        DescriptorDecoder::dump(length, reportBytes, thisDevice, 5);
        DecodeHIDDescriptor::decodeHIDReport(reportBytes, thisDevice, 4, length);
    }
}

// Item types and the texts of the parsed report.
constexpr unsigned kMainItem = 0;
constexpr unsigned kGlobalItem = 1;
constexpr unsigned kLocalItem = 2;

constexpr const char* kGlobalNames[] = {
    nullptr, // Usage Page has its own line
    "Logical Minimum......... ",
    "Logical Maximum......... ",
    "Physical Minimum........ ",
    "Physical Maximum........ ",
    "Unit Exponent........... ",
    "Unit.................... ",
    "Report Size............. ",
    "ReportID................ ",
    "Report Count............ ",
    "Push.................... ",
    "Pop..................... ",
};

constexpr const char* kLocalNames[] = {
    nullptr, // Usage has its own line
    "Usage Minimum........... ",
    "Usage Maximum........... ",
    "Designator Index........ ",
    "Designator Minumum...... ",
    "Designator Maximum...... ",
    nullptr, // reserved
    "String Index............ ",
    "String Minimum.......... ",
    "String Maximum.......... ",
    "Set Delimiter........... ",
};

// The flags of an Input, Output or Feature item, in the order the tree has always used.
std::string mainItemFlags(unsigned tag, std::uint32_t flags) {
    std::string text = (flags & 0x01) ? "Constant, " : "Data, ";
    text += (flags & 0x02) ? "Variable, " : "Array, ";
    text += (flags & 0x04) ? "Relative" : "Absolute";
    // An Input array has no further meaningful bits.
    if (tag == 8 && !(flags & 0x02))
        return text;
    text += (flags & 0x08) ? ", Wrap, " : ", No Wrap, ";
    text += (flags & 0x10) ? "Nonlinear, " : "Linear, ";
    text += (flags & 0x20) ? "No Preferred, " : "Preferred State, ";
    text += (flags & 0x40) ? "Null State, " : "No Null Position, ";
    if (tag != 8)
        text += (flags & 0x80) ? "Volatile, " : "Nonvolatile, ";
    text += (flags & 0x100) ? "Buffered bytes" : "Bitfield";
    return text;
}

// One item's data, as read from the report.
struct ItemData {
    std::uint32_t size = 0;
    std::uint32_t unsignedValue = 0;
    std::int32_t signedValue = 0;
    std::string bytesText; // long items with more than 4 bytes of data
};

ItemData readItemData(DescriptorBytes report, std::size_t offset, std::uint32_t size) {
    ItemData data;
    data.size = size;
    if (size > 4) {
        for (std::uint32_t i = 0; i < size; ++i)
            data.bytesText += ProbeFormat("%02X ", report.u8(offset + i));
        return data;
    }
    for (std::uint32_t i = 0; i < size; ++i)
        data.unsignedValue |= static_cast<std::uint32_t>(report.u8(offset + i)) << (8 * i);
    switch (size) {
    case 1:
        data.signedValue = static_cast<std::int8_t>(data.unsignedValue);
        break;
    case 2:
        data.signedValue = static_cast<std::int16_t>(data.unsignedValue);
        break;
    case 3:
        data.signedValue = (data.unsignedValue & 0x800000)
                               ? static_cast<std::int32_t>(data.unsignedValue | 0xFF000000u)
                               : static_cast<std::int32_t>(data.unsignedValue);
        break;
    default:
        data.signedValue = static_cast<std::int32_t>(data.unsignedValue);
        break;
    }
    return data;
}

std::string numberPart(const ItemData& data, bool signedNumbers) {
    if (data.size == 0)
        return "";
    if (!data.bytesText.empty())
        return "(" + data.bytesText + ") ";
    return signedNumbers ? ProbeFormat("(%d) ", data.signedValue)
                         : ProbeFormat("(%u) ", data.unsignedValue);
}

class ReportParser {
public:
    ReportParser(BusProbeDevice& device, int baseDepth) : device_(device), baseDepth_(baseDepth) {}

    void item(unsigned type, unsigned tag, const ItemData& data) {
        switch (type) {
        case kMainItem:
            mainItem(tag, data);
            break;
        case kGlobalItem:
            globalItem(tag, data);
            break;
        case kLocalItem:
            localItem(tag, data);
            break;
        default:
            add("Reserved ", numberPart(data, signed_), level_);
            break;
        }
    }

private:
    void mainItem(unsigned tag, const ItemData& data) {
        switch (tag) {
        case 8:
        case 9:
        case 11: {
            const char* name = tag == 8   ? "Input..................."
                               : tag == 9 ? "Output.................."
                                          : "Feature.................";
            add(name, "(" + mainItemFlags(tag, data.unsignedValue) + ")", level_);
            break;
        }
        case 10: {
            std::uint32_t kind = data.unsignedValue;
            const char* kindName = kind == 0   ? "Physical"
                                   : kind == 1 ? "Application"
                                   : kind == 2 ? "Logical"
                                               : "";
            add(std::string("Collection (") + kindName + ")", "", level_);
            ++level_;
            break;
        }
        case 12:
            // An End Collection without an open collection stays inside the parsed section.
            if (level_ > 1)
                --level_;
            add("End Collection ", numberPart(data, signed_), level_ + 1);
            break;
        default:
            add(ProbeFormat("Reserved Main Item (tag %u) ", tag), numberPart(data, signed_),
                level_);
            break;
        }
    }

    void globalItem(unsigned tag, const ItemData& data) {
        if (tag == 0) {
            page_ = data.unsignedValue;
            signed_ = page_ != 7;
            add("Usage Page ", "(" + HIDUsageTables::usagePageName(page_) + ")", level_);
            return;
        }
        if (tag == 8)
            signed_ = false;
        if (tag < std::size(kGlobalNames)) {
            add(kGlobalNames[tag], numberPart(data, signed_), level_);
            return;
        }
        add(ProbeFormat("Reserved Global Item (tag %u) ", tag), numberPart(data, signed_), level_);
    }

    void localItem(unsigned tag, const ItemData& data) {
        if (tag == 0) {
            std::uint32_t usage = data.unsignedValue;
            const char* name = HIDUsageTables::usageName(page_, usage);
            add(name ? ProbeFormat("Usage (%s)", name)
                     : ProbeFormat("Usage %u (0x%x)", usage, usage),
                "", level_);
            return;
        }
        if (tag < std::size(kLocalNames) && kLocalNames[tag]) {
            add(kLocalNames[tag], numberPart(data, signed_), level_);
            return;
        }
        add(ProbeFormat("Reserved Local Item (tag %u) ", tag), numberPart(data, signed_), level_);
    }

    // Two blanks of indentation per collection level; every value ends with one blank.
    void add(const std::string& text, std::string value, int level) {
        std::string name(2 * static_cast<std::size_t>(level_), ' ');
        name += text;
        if (name.size() > kNodeTextLimit)
            name.resize(kNodeTextLimit);
        if (value.empty() || value.back() != ' ')
            value += ' ';
        if (value.size() > kNodeTextLimit)
            value.resize(kNodeTextLimit);
        device_.addProperty(name.c_str(), value.c_str(), baseDepth_ + level);
    }

    BusProbeDevice& device_;
    int baseDepth_;
    int level_ = 1;
    std::uint32_t page_ = 0;
    bool signed_ = false;
};

} // namespace

void DecodeHIDDescriptor::decodeBytes(DescriptorBytes bytes, BusProbeDevice& thisDevice,
                                      UsbDevice& deviceIntf, bool isinCurrentConfig) {
    DescriptorBytes desc = bytes.prefix(bytes.u8(0));
    const BusProbeClass& interfaceClass = thisDevice.lastInterfaceClassInfo();
    switch (interfaceClass.classNum()) {
    case 0xFE:
        if (interfaceClass.subclassNum() == 1) {
            decodeDFUFunctional(desc, thisDevice);
            return;
        }
        break;
    case 3:
        decodeHID(desc, thisDevice, deviceIntf, isinCurrentConfig);
        return;
    case 11:
        decodeCCID(desc, thisDevice);
        return;
    default:
        break;
    }
    DescriptorDecoder::dumpRawDescriptor(desc, thisDevice, 2);
}

void DecodeHIDDescriptor::decodeHIDReport(DescriptorBytes reportDesc, BusProbeDevice& thisDevice,
                                          int depth, std::uint32_t reportLen) {
    DescriptorBytes report = reportDesc.prefix(reportLen);
    thisDevice.addProperty("Parsed Report Descriptor:", "", depth);
    ReportParser parser(thisDevice, depth);
    std::size_t offset = 0;
    while (offset < report.size()) {
        std::uint8_t prefix = report.u8(offset);
        unsigned type = (prefix >> 2) & 3;
        if (prefix >= 0xF0) {
            // Long item: size and tag in the next two bytes, then the data.
            std::uint32_t size = report.u8(offset + 1);
            unsigned tag = report.u8(offset + 2);
            std::size_t dataOffset = offset + 3;
            parser.item(type, tag, readItemData(report, dataOffset, size));
            offset = dataOffset + size;
            continue;
        }
        std::uint32_t size = prefix & 3;
        if (size == 3)
            size = 4;
        parser.item(type, prefix >> 4, readItemData(report, offset + 1, size));
        offset += 1 + size;
    }
}

} // namespace moorline
