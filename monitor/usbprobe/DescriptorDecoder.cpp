/*
 * Decides who interprets one descriptor. The type byte is tried first; a type not listed there
 * goes to the decoder for the class of the interface last noted on the device, and what remains is
 * written as a hex dump. Because that second step reads state held by the device, descriptors must
 * arrive in the order in which they stand in the configuration. The raw dump entry points differ
 * in where they read the declared length and share one formatter, which adds its lines to the
 * device's tree.
 */
#include "monitor/usbprobe/DescriptorDecoder.h"

#include "monitor/usbprobe/BusProbeDevice.h"
#include "monitor/usbprobe/DecodeAudioInterfaceDescriptor.h"
#include "monitor/usbprobe/DecodeCommClassDescriptor.h"
#include "monitor/usbprobe/DecodeDeviceQualifierDescriptor.h"
#include "monitor/usbprobe/DecodeEndpointDescriptor.h"
#include "monitor/usbprobe/DecodeHIDDescriptor.h"
#include "monitor/usbprobe/DecodeHubDescriptor.h"
#include "monitor/usbprobe/DecodeInterfaceAssociationDescriptor.h"
#include "monitor/usbprobe/DecodeInterfaceDescriptor.h"
#include "monitor/usbprobe/DecodeMidiStreamingDescriptor.h"
#include "monitor/usbprobe/DecodeVideoInterfaceDescriptor.h"
#include "monitor/usbprobe/ProbeHelpers.h"

#include <cstdio>

namespace moorline {

void DescriptorDecoder::decodeBytes(DescriptorBytes bytes, BusProbeDevice& thisDevice,
                                    UsbDevice& deviceIntf, std::uint8_t userInfo,
                                    bool isOtherSpeedDesc, bool isinCurrentConfig,
                                    bool inInterface) {
    // A descriptor delivered with fewer than two bytes reads as type 0 here, since u8 returns 0
    // past the end.
    switch (bytes.u8(1)) {
    case kUSBInterfaceDesc:
        DecodeInterfaceDescriptor::decodeBytes(bytes, thisDevice, deviceIntf);
        return;
    case kUSBEndpointDesc:
        DecodeEndpointDescriptor::decodeBytes(bytes, thisDevice, isOtherSpeedDesc);
        return;
    case kUSBQualifierDesc:
        DecodeDeviceQualifierDescriptor::decodeBytes(bytes, thisDevice);
        return;
    case kUSBInterfaceAssociationDesc:
        DecodeInterfaceAssociationDescriptor::decodeBytes(bytes, thisDevice, deviceIntf);
        return;
    case kUSBHubDesc:
    case kUSBSuperSpeedHubDesc:
        DecodeHubDescriptor::decodeBytes(bytes, thisDevice);
        return;
    // The companion's attribute byte means different things for bulk and isochronous endpoints, so
    // the transfer type of the endpoint before it has to be passed along in userInfo.
    case kUSBSuperSpeedEndpointCompanion:
        DecodeEndpointDescriptor::decodeBytesCompanion(bytes, thisDevice, userInfo);
        return;
    case kUSBHIDDesc:
        DecodeHIDDescriptor::decodeBytes(bytes, thisDevice, deviceIntf, isinCurrentConfig);
        return;
    default:
        break;
    }
    // Other class-specific descriptors belong to the class of the interface they follow.
    switch (thisDevice.lastInterfaceClassInfo().classNum()) {
    // Class codes are decimal here: 14 is video, 2 communications control, 1 audio. Communications
    // data (10) has no case, so its unlisted descriptors end in the dump.
    case 14:
        DecodeVideoInterfaceDescriptor::decodeBytes(bytes, thisDevice, deviceIntf);
        return;
    case 2:
        DecodeCommClassDescriptor::decodeBytes(bytes, thisDevice, deviceIntf);
        return;
    case 1:
        // MIDIStreaming interfaces (subclass 3) follow USB MIDI 1.0, not the audio layouts.
        if (thisDevice.lastInterfaceClassInfo().subclassNum() == 3)
            DecodeMidiStreamingDescriptor::decodeBytes(bytes, thisDevice, deviceIntf);
        else
            DecodeAudioInterfaceDescriptor::decodeBytes(bytes, thisDevice);
        return;
    default:
        break;
    }
    // At depth 1 the dump would become the parent of the interface's endpoints that follow.
    dumpRawDescriptor(bytes, thisDevice, inInterface ? 2 : 1);
}

void DescriptorDecoder::dumpRawDescriptor(DescriptorBytes bytes, BusProbeDevice& thisDevice,
                                          int depth) {
    dump(bytes.u8(0), bytes, thisDevice, depth);
}

// The total length is the little-endian word at offset 2: bytes 09 02 22 00 declare 0x0022, or 34
// bytes.
void DescriptorDecoder::dumpRawConfigDescriptor(DescriptorBytes bytes, BusProbeDevice& thisDevice,
                                                int depth) {
    dump(bytes.u16(2), bytes, thisDevice, depth);
}

void DescriptorDecoder::dumpRawBOSDescriptor(DescriptorBytes bytes, BusProbeDevice& thisDevice,
                                             int depth) {
    dump(bytes.u16(2), bytes, thisDevice, depth);
}

void DescriptorDecoder::dump(int byteCount, DescriptorBytes bytes, BusProbeDevice& thisDevice,
                             int depth) {
    // Without this bound the dump would show zeros that the device did not send, because u8
    // returns 0 past the end. With 34 bytes declared and 9 delivered, 9 are shown.
    if (byteCount > static_cast<int>(bytes.size()))
        byteCount = static_cast<int>(bytes.size());
    // Reached when the declared length is 0 as well as when nothing was delivered.
    if (byteCount <= 0) {
        thisDevice.addProperty("Unknown Descriptor", "0000: ", depth);
        return;
    }
    // 6 for the offset, 3 per byte, 2 extra blanks: well inside the 96-byte line.
    char line[96];
    int length = std::snprintf(line, sizeof line, "0000: ");
    bool fullLineWritten = false;
    for (int i = 0; i < byteCount; ++i) {
        // Starting a new offset resets length, so the finished line's text is overwritten. An
        // 18-byte descriptor gives a full line at 0000 and a two-byte line at 0010.
        if (i > 0 && i % 16 == 0)
            length = std::snprintf(line, sizeof line, "%4.4x: ", i);
        length += std::snprintf(line + length, sizeof line - static_cast<std::size_t>(length),
                                "%02X ", bytes.u8(static_cast<std::size_t>(i)));
        if ((i + 1) % 8 == 0)
            length +=
                std::snprintf(line + length, sizeof line - static_cast<std::size_t>(length), " ");
        if ((i + 1) % 16 == 0) {
            thisDevice.addProperty("Raw Descriptor (hex) ", line, depth);
            fullLineWritten = true;
        }
    }
    // Writes the unfinished last line; a multiple of 16 leaves none. The label has its trailing
    // blank only if a full line came before: 9 bytes give one label without it, 18 bytes give two
    // with it.
    if (byteCount % 16 != 0)
        thisDevice.addProperty(fullLineWritten ? "Raw Descriptor (hex) " : "Raw Descriptor (hex)",
                               line, depth);
}

} // namespace moorline
