#pragma once

#include "monitor/usbprobe/DescriptorBytes.h"

#include <cstdint>

namespace moorline {

class BusProbeDevice;
class UsbDevice;

// Routes one descriptor (as delivered; bLength is byte 0, bDescriptorType byte 1) to its
// decoder, and writes raw hex dumps of descriptor bytes.
class DescriptorDecoder {
public:
    // userInfo: the transfer type of the last endpoint in this configuration walk.
    // inInterface: an interface descriptor came before in this configuration, so a descriptor
    // that no decoder knows is dumped inside that interface, where the endpoints after it
    // belong too.
    static void decodeBytes(DescriptorBytes bytes, BusProbeDevice& thisDevice,
                            UsbDevice& deviceIntf, std::uint8_t userInfo, bool isOtherSpeedDesc,
                            bool isinCurrentConfig, bool inInterface = false);

    // bLength bytes, wTotalLength bytes (configuration, BOS), each bounded by what arrived.
    static void dumpRawDescriptor(DescriptorBytes bytes, BusProbeDevice& thisDevice, int depth);
    static void dumpRawConfigDescriptor(DescriptorBytes bytes, BusProbeDevice& thisDevice,
                                        int depth);
    static void dumpRawBOSDescriptor(DescriptorBytes bytes, BusProbeDevice& thisDevice, int depth);
    // Lines of 16 bytes: "0000: 12 01 ...", an extra blank after every 8th byte. Never reads
    // beyond bytes.size().
    static void dump(int byteCount, DescriptorBytes bytes, BusProbeDevice& thisDevice, int depth);
};

} // namespace moorline
