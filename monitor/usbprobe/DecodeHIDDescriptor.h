#pragma once

#include "monitor/usbprobe/DescriptorBytes.h"

#include <cstdint>

namespace moorline {

class BusProbeDevice;
class UsbDevice;

// Descriptors of type 0x21 inside a configuration: the HID descriptor (with the interface's
// report descriptor), the DFU functional descriptor and the smart-card (CCID) descriptor, told
// apart by the class of the interface they follow.
class DecodeHIDDescriptor {
public:
    // isinCurrentConfig: report descriptors can only be fetched from the active configuration.
    static void decodeBytes(DescriptorBytes bytes, BusProbeDevice& thisDevice,
                            UsbDevice& deviceIntf, bool isinCurrentConfig);

    // Adds "Parsed Report Descriptor:" at `depth` and one node per item of the first
    // `reportLen` bytes (bounded by what `reportDesc` holds) beneath it.
    static void decodeHIDReport(DescriptorBytes reportDesc, BusProbeDevice& thisDevice, int depth,
                                std::uint32_t reportLen);
};

} // namespace moorline
