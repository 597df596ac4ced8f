/*
 * Decodes the class-specific descriptors of USB video interfaces into labelled fields. The entry
 * point cuts the bytes to one descriptor and sorts by type: endpoint descriptors go straight to
 * their decoder, while interface descriptors are sorted again by the subclass of the last
 * interface recorded on the device. That record must therefore belong to the interface the
 * descriptor follows. The subtype byte then picks the heading and the layout, and whatever has no
 * layout here is dumped as bytes. Helpers that pass a variable-length list return the offset of
 * the field after it.
 */
#include "monitor/usbprobe/DecodeVideoInterfaceDescriptor.h"

#include "monitor/usbprobe/BusProbeDevice.h"
#include "monitor/usbprobe/ClassDescriptorFields.h"
#include "monitor/usbprobe/DescriptorDecoder.h"
#include "monitor/usbprobe/ProbeHelpers.h"

#include <iterator>
#include <string>

namespace moorline {

namespace {

// Both video subclasses use this type, with overlapping subtypes: subtype 1 is the control header
// in one and the input header in the other.
constexpr std::uint8_t kCSInterface = 0x24;
constexpr std::uint8_t kCSEndpoint = 0x25;
constexpr std::uint8_t kVideoControlSubclass = 1;
constexpr std::uint8_t kVideoStreamingSubclass = 2;
constexpr std::uint8_t kEndpointInterrupt = 3;
// The one terminal type whose extra fields are decoded by name.
constexpr std::uint16_t kCameraTerminal = 0x0201;

// Indexed by subtype. The array's size is also the limit for known subtypes in controlInterface,
// so a new entry needs a case there to be shown as more than a dump.
constexpr const char* kControlHeadings[] = {
    "Video Control Class Unknown Header", "VDC (Control) Header",
    "VDC (Control) Input Terminal",       "VDC (Control) Output Terminal",
    "VDC (Control) Selector Unit",        "VDC (Control) Processing Unit",
    "VDC (Control) Extension Unit",
};

// Indexed by subtype; subtype 11 has no heading of its own.
constexpr const char* kStreamingHeadings[] = {
    "VDC (Streaming) Unknown Header",
    "VDC (Streaming) Input Header",
    "VDC (Streaming) Output Header",
    "VDC (Streaming) Still Image Frame Descriptor",
    "VDC (Streaming) Uncompressed Format Descriptor",
    "VDC (Streaming) Uncompressed Frame Descriptor",
    "VDC (Streaming) MJPEG Format Descriptor",
    "VDC (Streaming) MJPEG Frame Descriptor",
    "VDC (Streaming) MPEG1 Format Descriptor",
    "VDC (Streaming) MPEG2-PS Format Descriptor",
    "VDC (Streaming) MPEG2-TS Format Descriptor",
    nullptr,
    "VDC (Streaming) DV Format Descriptor",
    "VDC (Streaming) Color Format Descriptor",
    "VDC (Streaming) Vendor-specific Format Descriptor",
    "VDC (Streaming) Vendor-specific Frame Descriptor",
    "VDC (Streaming) Frame-Based Format Descriptor",
    "VDC (Streaming) Frame-Based Frame Descriptor",
    "VDC (Streaming) Stream-Based Frame Descriptor",
};
// Lies far outside the heading table, so streamingInterface tests for it separately.
constexpr unsigned kStreamingMPEG4SL = 255;

// The index is the bit number in bmControls. The two null entries hold the places of bits 15 and
// 16, which keeps "Focus, Auto" at bit 17.
constexpr const char* kCameraControls[] = {
    "Scanning Mode",
    "Auto-Exposure Mode",
    "Auto-Exposure Priority",
    "Exposure Time (Absolute)",
    "Exposure Time (Relative)",
    "Focus (Absolute)",
    "Focus (Relative)",
    "Iris (Absolute)",
    "Iris (Relative)",
    "Zoom (Absolute)",
    "Zoom (Relative)",
    "PanTilt (Absolute)",
    "PanTilt (Relative)",
    "Roll (Absolute)",
    "Roll (Relative)",
    nullptr,
    nullptr,
    "Focus, Auto",
    "Privacy",
    "Focus, Simple",
    "Window",
    "Region of Interest",
};

// Indexed by bit number like the camera table, but for processing units: bit 0 is brightness and
// bit 18 is automatic contrast.
constexpr const char* kProcessingControls[] = {
    "Brightness",
    "Contrast",
    "Hue",
    "Saturation",
    "Sharpness",
    "Gamma",
    "White Balance Temperature",
    "White Balance Component",
    "Backlight Compensation",
    "Gain",
    "Power Line Frequency",
    "Hue, Auto",
    "White Balance Temperature, Auto",
    "White Balance Component, Auto",
    "Digital Multiplier",
    "Digital Multiplier Limit",
    "Analog Video Standard",
    "Analog Video Lock Status",
    "Contrast, Auto",
};

// Indexed by bit: a value of 0x06 names NTSC - 525/60 and PAL - 625/50.
constexpr const char* kVideoStandards[] = {"None",           "NTSC - 525/60", "PAL - 625/50",
                                           "SECAM - 625/50", "NTSC - 625/50", "PAL - 525/60"};

// Input and output sequential media are separate codes with the same name; the hex value printed
// beside it tells them apart.
std::string terminalTypeName(std::uint16_t type) {
    switch (type) {
    case 0x0100:
        return "Vendor Specific";
    case 0x0101:
        return "Streaming";
    case 0x0200:
        return "Input Vendor Specific";
    case kCameraTerminal:
        return "Camera Sensor";
    case 0x0202:
        return "Sequential Media";
    case 0x0300:
        return "Output Vendor Specific";
    case 0x0301:
        return "Generic Display";
    case 0x0302:
        return "Sequential Media";
    case 0x0400:
        return "External Vendor Specific";
    case 0x0401:
        return "Composite Connector";
    case 0x0402:
        return "S-Video Connector";
    case 0x0403:
        return "Component Connector";
    default:
        return "Unknown";
    }
}

// Shows bytes 1 and 2, which is why the dumps that follow this call start at 3.
void descriptorTypes(ClassDescriptorFields& f) {
    f.hex("bDescriptorType:", f.bytes().u8(1), 2);
    f.hex("bDescriptorSubType:", f.bytes().u8(2), 2);
}

// A control bitmap of bControlSize bytes, with the names of its set bits beneath.
void controlBitmap(ClassDescriptorFields& f, std::size_t offset, unsigned size,
                   std::span<const char* const> names) {
    std::uint64_t bits = 0;
    // The lowest byte comes first. For a camera, the bytes 01 02 00 give 0x000201, which names
    // bits 0 and 9, Scanning Mode and Zoom (Absolute). Stopping at eight bytes keeps the shift
    // below 64, so wider bitmaps show their first 64 bits.
    for (unsigned i = 0; i < size && i < 8; ++i)
        bits |= static_cast<std::uint64_t>(f.bytes().u8(offset + i)) << (8 * i);
    // Two digits per byte keep leading zeros, so the declared width stays visible; 16 digits is
    // the most a 64-bit value needs.
    f.field("bmControls:", ProbeFormat("0x%0*llX", static_cast<int>(size > 8 ? 16 : size * 2),
                                       static_cast<unsigned long long>(bits)));
    f.bitNames(bits, names);
}

// IDs of bNrInPins source units, as far as the descriptor holds them.
std::size_t sourceIDs(ClassDescriptorFields& f, std::size_t offset, unsigned count) {
    for (unsigned i = 0; i < count && offset + i < f.size(); ++i)
        f.field(ProbeFormat("baSourceID[%u]:", i + 1).c_str(),
                ProbeFormat("%u", f.bytes().u8(offset + i)));
    // Counts the declared units, not those written, so that the caller's next offset stays true to
    // the layout when the descriptor is cut short.
    return offset + count;
}

void controlHeader(ClassDescriptorFields& f) {
    DescriptorBytes d = f.bytes();
    std::uint16_t bcd = d.u16(3);
    // Binary-coded decimal reads correctly when printed as hex: 0x0110 becomes 1.10.
    f.field("bcdUVC:", ProbeFormat("%x.%02x", bcd >> 8, bcd & 0xFF));
    f.u16("wTotalLength:", 5);
    f.field("dwClockFrequency:", ProbeFormat("%u Hz", d.u32(7)));
    unsigned count = d.u8(11);
    f.field("bInCollection:", ProbeFormat("%u", count));
    // The count comes from the device, so the descriptor's size limits the loop as well.
    for (unsigned i = 0; i < count && 12 + i < f.size(); ++i)
        f.field(ProbeFormat("baInterfaceNr[%u]:", i + 1).c_str(), ProbeFormat("%u", d.u8(12 + i)));
}

void inputTerminal(ClassDescriptorFields& f) {
    DescriptorBytes d = f.bytes();
    std::uint16_t type = d.u16(4);
    f.u8("bTerminalID:", 3);
    f.field("wTerminalType:", ProbeFormat("0x%04X (%s)", type, terminalTypeName(type).c_str()));
    f.u8("bAssocTerminal:", 6);
    f.u8("iTerminal:", 7);
    // The named fields from offset 8 on belong to camera terminals; another type has its remaining
    // bytes dumped.
    if (type != kCameraTerminal) {
        f.dumpContents(8);
        return;
    }
    f.u16("wObjectiveFocalLengthMin:", 8);
    f.u16("wObjectiveFocalLengthMax:", 10);
    f.u16("wOcularFocalLength:", 12);
    unsigned size = d.u8(14);
    f.field("bControlSize:", ProbeFormat("%u", size));
    controlBitmap(f, 15, size, kCameraControls);
}

void outputTerminal(ClassDescriptorFields& f) {
    std::uint16_t type = f.bytes().u16(4);
    f.u8("bTerminalID:", 3);
    f.field("wTerminalType:", ProbeFormat("0x%04X (%s)", type, terminalTypeName(type).c_str()));
    f.u8("bAssocTerminal:", 6);
    f.u8("bSourceID:", 7);
    f.u8("iTerminal:", 8);
}

void selectorUnit(ClassDescriptorFields& f) {
    unsigned pins = f.bytes().u8(4);
    f.u8("bUnitID:", 3);
    f.field("bNrInPins:", ProbeFormat("%u", pins));
    // The string index sits after the source list: with two pins it is at offset 7.
    std::size_t next = sourceIDs(f, 5, pins);
    f.u8("iSelector:", next);
}

void processingUnit(ClassDescriptorFields& f) {
    DescriptorBytes d = f.bytes();
    f.u8("bUnitID:", 3);
    f.u8("bSourceID:", 4);
    f.u16("wMaxMultiplier:", 5);
    unsigned size = d.u8(7);
    f.field("bControlSize:", ProbeFormat("%u", size));
    // The bitmap's size moves all that follows. With two bytes it fills offsets 8 and 9,
    // iProcessing is at 10 and the video standards are at 11.
    controlBitmap(f, 8, size, kProcessingControls);
    f.u8("iProcessing:", 8 + size);
    // Video standards arrived with version 1.1 of the class; older units end before them.
    if (9 + size < f.size()) {
        unsigned standards = d.u8(9 + size);
        f.hex("bmVideoStandards:", standards, 2);
        f.bitNames(standards, kVideoStandards);
    }
}

void extensionUnit(ClassDescriptorFields& f) {
    DescriptorBytes d = f.bytes();
    f.u8("bUnitID:", 3);
    // The GUID takes 16 bytes, offsets 4 to 19, so the control count follows at 20.
    f.field("guidExtensionCode:", f.guid(4));
    f.u8("bNumControls:", 20);
    unsigned pins = d.u8(21);
    f.field("bNrInPins:", ProbeFormat("%u", pins));
    std::size_t next = sourceIDs(f, 22, pins);
    unsigned size = d.u8(next);
    f.field("bControlSize:", ProbeFormat("%u", size));
    // The bits of an extension unit are defined by its vendor, so there are no names to pass and
    // the value stands alone.
    controlBitmap(f, next + 1, size, {});
    f.u8("iExtension:", next + 1 + size);
}

// Serves input and output headers alike. They agree up to offset 6; an input header then has five
// more single-byte fields, an output header just its terminal link, so bControlSize is at 12 or at
// 8.
void inputHeader(ClassDescriptorFields& f, bool input) {
    DescriptorBytes d = f.bytes();
    unsigned formats = d.u8(3);
    f.field("bNumFormats:", ProbeFormat("%u", formats));
    f.u16("wTotalLength:", 4);
    f.hex("bEndpointAddress:", d.u8(6), 2);
    std::size_t next = 7;
    if (input) {
        f.hex("bmInfo:", d.u8(7), 2);
        f.u8("bTerminalLink:", 8);
        f.u8("bStillCaptureMethod:", 9);
        f.u8("bTriggerSupport:", 10);
        f.u8("bTriggerUsage:", 11);
        next = 12;
    } else {
        f.u8("bTerminalLink:", 7);
        next = 8;
    }
    unsigned size = d.u8(next);
    f.field("bControlSize:", ProbeFormat("%u", size));
    std::size_t offset = next + 1;
    // One entry per format, written when it fits whole. A size of zero is excluded because the
    // offset would never advance and the same empty entry would repeat for each format.
    for (unsigned i = 0; i < formats && size > 0 && offset + size <= f.size(); ++i, offset += size)
        f.hex(ProbeFormat("bmaControls[%u]:", i + 1).c_str(), f.uN(offset, size),
              static_cast<int>(size > 4 ? 8 : size * 2));
}

// Writes five bytes that uncompressed, frame-based and MJPEG formats share at different places.
// The offset given is that of bAspectRatioX, and bDefaultFrameIndex lies one byte before it: 23
// puts that index at 22 and bCopyProtect at 26.
void formatCommon(ClassDescriptorFields& f, std::size_t aspectOffset) {
    f.u8("bDefaultFrameIndex:", aspectOffset - 1);
    f.u8("bAspectRatioX:", aspectOffset);
    f.u8("bAspectRatioY:", aspectOffset + 1);
    f.hex("bmInterlaceFlags:", f.bytes().u8(aspectOffset + 2), 2);
    f.u8("bCopyProtect:", aspectOffset + 3);
}

void uncompressedFormat(ClassDescriptorFields& f, bool frameBased) {
    f.u8("bFormatIndex:", 3);
    f.u8("bNumFrameDescriptors:", 4);
    f.field("Format GUID:", f.guid(5));
    f.u8("bBitsPerPixel:", 21);
    formatCommon(f, 23);
    // Frame-based formats have one byte more, straight after the shared block that ends at 26.
    if (frameBased)
        f.u8("bVariableSize:", 27);
}

void mjpegFormat(ClassDescriptorFields& f) {
    f.u8("bFormatIndex:", 3);
    f.u8("bNumFrameDescriptors:", 4);
    f.hex("bmFlags:", f.bytes().u8(5), 2);
    formatCommon(f, 7);
}

std::string intervalText(std::uint32_t interval) {
    // Zero has no frame rate, so it is shown bare and the division is skipped.
    if (interval == 0)
        return "0";
    // Intervals count units of 100 ns, of which a second has 1e7: 333333 gives 30.00 fps.
    double fps = 1e7 / interval;
    return ProbeFormat("%u (%.2f fps)", interval, fps);
}

// Uncompressed, MJPEG and frame-based frames: a fixed part, then either a continuous range
// (type 0) or a list of discrete intervals.
void frameDescriptor(ClassDescriptorFields& f, bool frameBased) {
    DescriptorBytes d = f.bytes();
    f.u8("bFrameIndex:", 3);
    f.hex("bmCapabilities:", d.u8(4), 2);
    f.u16("wWidth:", 5);
    f.u16("wHeight:", 7);
    f.u32("dwMinBitRate:", 9);
    f.u32("dwMaxBitRate:", 13);
    std::size_t next = 17;
    // Frame-based frames lack this buffer size, which brings their default interval forward from
    // offset 21 to 17.
    if (!frameBased) {
        f.u32("dwMaxVideoFrameBufferSize:", 17);
        next = 21;
    }
    f.field("dwDefaultFrameInterval (100 ns):", intervalText(d.u32(next)));
    unsigned type = d.u8(next + 4);
    f.field("bFrameIntervalType:",
            ProbeFormat("%u (%s)", type, type == 0 ? "Continuous" : "Discrete"));
    std::size_t offset = next + 5;
    // Frame-based frames have bytes per line here instead. The four bytes make up for the missing
    // buffer size, so the interval data starts at 26 in both layouts.
    if (frameBased) {
        f.u32("dwBytesPerLine:", offset);
        offset += 4;
    }
    if (type == 0) {
        f.field("dwMinFrameInterval (100 ns):", intervalText(d.u32(offset)));
        f.field("dwMaxFrameInterval (100 ns):", intervalText(d.u32(offset + 4)));
        f.u32("dwFrameIntervalStep (100 ns):", offset + 8);
        return;
    }
    // For discrete intervals the type byte is itself the number of entries; the size test drops an
    // entry that is cut off.
    for (unsigned i = 0; i < type && offset + 4 <= f.size(); ++i, offset += 4)
        f.field(ProbeFormat("dwFrameInterval[%u] (100 ns)", i + 1).c_str(),
                intervalText(d.u32(offset)));
}

void stillImageFrame(ClassDescriptorFields& f) {
    DescriptorBytes d = f.bytes();
    f.hex("bEndpointAddress:", d.u8(3), 2);
    unsigned sizes = d.u8(4);
    f.field("bNumImageSizePatterns:", ProbeFormat("%u", sizes));
    std::size_t offset = 5;
    for (unsigned i = 0; i < sizes && offset + 4 <= f.size(); ++i, offset += 4)
        f.field(ProbeFormat("wWidth[%u] x wHeight[%u]:", i + 1, i + 1).c_str(),
                ProbeFormat("%u x %u", d.u16(offset), d.u16(offset + 2)));
    // Computed afresh from the declared count, because the loop may have stopped early. Two
    // patterns put the compression count at 13 and its values from 14 on.
    offset = 5 + 4 * static_cast<std::size_t>(sizes);
    unsigned compressions = d.u8(offset);
    f.field("bNumCompressionPattern:", ProbeFormat("%u", compressions));
    for (unsigned i = 0; i < compressions && offset + 1 + i < f.size(); ++i)
        f.field(ProbeFormat("bCompression[%u]:", i + 1).c_str(),
                ProbeFormat("%u", d.u8(offset + 1 + i)));
}

void colorFormat(ClassDescriptorFields& f) {
    f.u8("bColorPrimaries:", 3);
    f.u8("bTransferCharacteristics:", 4);
    f.u8("bMatrixCoefficients:", 5);
}

void controlInterface(ClassDescriptorFields& f, unsigned subtype) {
    // Guards the table lookup below, since the subtype is a raw byte from the device and can be as
    // high as 255.
    if (subtype >= std::size(kControlHeadings)) {
        f.heading("Unknown SC_VIDEOCONTROL SubType Descriptor");
        descriptorTypes(f);
        f.dumpContents(3);
        return;
    }
    f.heading(kControlHeadings[subtype]);
    descriptorTypes(f);
    switch (subtype) {
    case 1:
        controlHeader(f);
        break;
    case 2:
        inputTerminal(f);
        break;
    case 3:
        outputTerminal(f);
        break;
    case 4:
        selectorUnit(f);
        break;
    case 5:
        processingUnit(f);
        break;
    case 6:
        extensionUnit(f);
        break;
    // Subtype 0 ends up here: it has a heading in the table but no layout.
    default:
        f.dumpContents(3);
        break;
    }
}

void streamingInterface(ClassDescriptorFields& f, unsigned subtype) {
    // The heading stays null both for subtypes beyond the table and for the gap at 11; either way
    // the unknown heading is used.
    const char* heading = subtype < std::size(kStreamingHeadings) ? kStreamingHeadings[subtype]
                          : subtype == kStreamingMPEG4SL
                              ? "VDC (Streaming) MPEG4-SL Format Descriptor"
                              : nullptr;
    f.heading(heading ? heading : "Unknown SC_VIDEOSTREAMING SubType Descriptor");
    descriptorTypes(f);
    switch (subtype) {
    case 1:
        inputHeader(f, true);
        break;
    case 2:
        inputHeader(f, false);
        break;
    case 3:
        stillImageFrame(f);
        break;
    case 4:
        uncompressedFormat(f, false);
        break;
    // Uncompressed and MJPEG frames have the same layout, so one decoder covers both.
    case 5:
    case 7:
        frameDescriptor(f, false);
        break;
    case 6:
        mjpegFormat(f);
        break;
    case 13:
        colorFormat(f);
        break;
    case 16:
        uncompressedFormat(f, true);
        break;
    case 17:
        frameDescriptor(f, true);
        break;
    // Several subtypes, such as DV and MPEG2-TS formats, have a heading but no field layout here,
    // so their bytes are dumped under it.
    default:
        f.dumpContents(3);
        break;
    }
}

void videoEndpoint(ClassDescriptorFields& f) {
    // Byte 2 of a class-specific endpoint descriptor names the endpoint kind; interrupt is the one
    // with a decoded field.
    if (f.bytes().u8(2) != kEndpointInterrupt) {
        f.heading("Unknown Endpoint SubType Descriptor");
        descriptorTypes(f);
        f.dumpContents(3);
        return;
    }
    f.heading("VDC Specific Interrupt Endpoint");
    descriptorTypes(f);
    f.u16("Max Transfer Size:", 3);
}

} // namespace

void DecodeVideoInterfaceDescriptor::decodeBytes(DescriptorBytes bytes, BusProbeDevice& thisDevice,
                                                 UsbDevice& /*deviceIntf*/) {
    DescriptorBytes desc = bytes.prefix(bytes.u8(0));
    ClassDescriptorFields fields(thisDevice, desc);
    switch (desc.u8(1)) {
    // Handled before the subclass is looked at, so endpoint decoding doesn't depend on the
    // recorded interface.
    case kCSEndpoint:
        videoEndpoint(fields);
        return;
    case kCSInterface:
        break;
    default:
        // Not a video class descriptor: its bytes are all we can show.
        DescriptorDecoder::dumpRawDescriptor(desc, thisDevice, 2);
        return;
    }
    unsigned subtype = desc.u8(2);
    // The descriptor doesn't say whether it is for control or streaming, so the answer comes from
    // the interface before it.
    switch (thisDevice.lastInterfaceClassInfo().subclassNum()) {
    case kVideoControlSubclass:
        controlInterface(fields, subtype);
        return;
    case kVideoStreamingSubclass:
        streamingInterface(fields, subtype);
        return;
    default:
        fields.heading("Unknown VDC Interface Subclass Type");
        descriptorTypes(fields);
        fields.dumpContents(3);
    }
}

} // namespace moorline
