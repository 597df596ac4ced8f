/*
 * Decodes the class-specific descriptors of a MIDI streaming interface into labelled fields. The
 * entry point cuts the bytes to the descriptor's own length and wraps them in a field writer,
 * which the helpers share; the type byte then picks the interface or endpoint decoder, and the
 * subtype byte picks the layout. Lists of variable length shift what follows them, so the helpers
 * pass the next offset along.
 */
#include "monitor/usbprobe/DecodeMidiStreamingDescriptor.h"

#include "monitor/usbprobe/ClassDescriptorFields.h"
#include "monitor/usbprobe/DescriptorDecoder.h"
#include "monitor/usbprobe/ProbeHelpers.h"

namespace moorline {

namespace {

constexpr std::uint8_t kCSInterface = 0x24;
constexpr std::uint8_t kCSEndpoint = 0x25;

enum Subtype : std::uint8_t { kHeader = 1, kInJack = 2, kOutJack = 3, kElement = 4 };
constexpr std::uint8_t kGeneral = 1; // MS_GENERAL, the only endpoint subtype

// The index is the bit number in bmElementCaps, so the order must not change.
constexpr const char* kElementCaps[] = {
    "CUSTOM UNDEFINED",
    "MIDI CLOCK",
    "MTC (MIDI Time Code)",
    "MMC (MIDI Machine Control)",
    "GM1 (General MIDI v1)",
    "GM2 (General MIDI v2)",
    "GS MIDI Extension",
    "XG MIDI Extension",
    "EFX",
    "MIDI Patch Bay",
    "DLS1 (Downloadable Sounds Level 1)",
    "DLS2 (Downloadable Sounds Level 2)",
};

// Writes bytes 3 and 4, which IN and OUT jacks have in common; the layouts part at offset 5.
void jackType(ClassDescriptorFields& f) {
    unsigned type = f.bytes().u8(3);
    f.field("bJackType:", ProbeFormat("%u (%s)", type,
                                      type == 1   ? "Embedded"
                                      : type == 2 ? "External"
                                                  : "Undefined"));
    f.u8("bJackID:", 4);
}

// baSourceID(i) and baSourcePin(i) pairs from `offset`; returns the offset after them.
std::size_t sources(ClassDescriptorFields& f, std::size_t offset, unsigned count) {
    // A pair is written when both of its bytes lie inside the descriptor.
    for (unsigned i = 0; i < count && offset + 2 * i + 1 < f.size(); ++i) {
        f.u8(ProbeFormat("baSourceID(%u):", i).c_str(), offset + 2 * i);
        f.u8(ProbeFormat("baSourcePin(%u):", i).c_str(), offset + 2 * i + 1);
    }
    // Uses the declared count even if the loop stopped early, so later fields of a cut-off
    // descriptor are not taken from the middle of the list. Two pairs at offset 6 give 10.
    return offset + 2 * count;
}

// Walks an element whose pin list and capability bitmap both vary in length. With one input pin
// the list ends at 7, the bitmap size is at 10 and the bitmap starts at 11; a two-byte bitmap puts
// iElement at 13.
void element(ClassDescriptorFields& f, UsbDevice& deviceIntf) {
    DescriptorBytes d = f.bytes();
    f.u8("bElementID:", 3);
    f.u8("bNrInputPins:", 4);
    std::size_t next = sources(f, 5, d.u8(4));
    f.u8("bNrOutputPins:", next);
    f.u8("bInTerminalLink:", next + 1);
    f.u8("bOutTerminalLink:", next + 2);
    unsigned capsSize = d.u8(next + 3);
    f.u8("bElCapsSize:", next + 3);
    std::size_t capsOffset = next + 4;
    // The capability bitmap may be wider than four bytes; only its first bits have names.
    std::uint32_t caps = f.uN(capsOffset, capsSize);
    // Two hex digits per byte, held to the eight that a 32-bit value can fill.
    f.hex("bmElementCaps:", caps, 2 * static_cast<int>(capsSize < 4 ? capsSize : 4));
    f.bitNames(caps, kElementCaps);
    f.string("iElement:", capsOffset + capsSize, deviceIntf);
}

void interfaceDescriptor(ClassDescriptorFields& f, UsbDevice& deviceIntf) {
    DescriptorBytes d = f.bytes();
    switch (d.u8(2)) {
    case kHeader:
        f.heading("MIDI Streaming Class Specific Header");
        f.bcd("bcdMSC:", 3);
        f.u16("wTotalLength:", 5);
        return;
    case kInJack:
        f.heading("MIDI Streaming Class Specific MIDI IN Jack");
        jackType(f);
        f.string("iJack:", 5, deviceIntf);
        return;
    // Unlike an IN jack, an OUT jack lists its sources before iJack, so that index has no fixed
    // offset.
    case kOutJack: {
        f.heading("MIDI Streaming Class Specific MIDI OUT Jack");
        jackType(f);
        f.u8("bNrInputPins:", 5);
        std::size_t next = sources(f, 6, d.u8(5));
        f.string("iJack:", next, deviceIntf);
        return;
    }
    case kElement:
        f.heading("MIDI Streaming Class Specific Element");
        element(f, deviceIntf);
        return;
    default:
        f.heading("Unknown MIDI Streaming Interface Descriptor Subtype");
        f.dumpContents(2);
    }
}

void endpointDescriptor(ClassDescriptorFields& f) {
    DescriptorBytes d = f.bytes();
    if (d.u8(2) != kGeneral) {
        f.heading("Unknown MIDI Streaming Endpoint Descriptor Subtype");
        f.dumpContents(2);
        return;
    }
    f.heading("Class-Specific MS Bulk Data Endpoint");
    f.u8("bNumEmbMIDIJack:", 3);
    f.u8List("baAssocJackID", 4, d.u8(3));
}

} // namespace

void DecodeMidiStreamingDescriptor::decodeBytes(DescriptorBytes bytes, BusProbeDevice& thisDevice,
                                                UsbDevice& deviceIntf) {
    // Bounds the list loops to this descriptor, even if more descriptors follow in the buffer.
    DescriptorBytes desc = bytes.prefix(bytes.u8(0));
    ClassDescriptorFields fields(thisDevice, desc);
    switch (desc.u8(1)) {
    case kCSInterface:
        interfaceDescriptor(fields, deviceIntf);
        return;
    case kCSEndpoint:
        endpointDescriptor(fields);
        return;
    default:
        DescriptorDecoder::dumpRawDescriptor(desc, thisDevice, 2);
    }
}

} // namespace moorline
