#pragma once

#include "monitor/usbprobe/DescriptorBytes.h"

#include <cstdint>

namespace moorline {

class BusProbeDevice;
class UsbDevice;

// The "BOS Descriptor" section. `header` is the first 5 bytes; the whole descriptor is read
// from the device.
class DecodeBOSDescriptor {
public:
    static void decodeBytes(DescriptorBytes header, BusProbeDevice& thisDevice,
                            UsbDevice& deviceIntf);
};

} // namespace moorline
