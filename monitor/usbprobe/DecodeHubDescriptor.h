#pragma once

#include "monitor/usbprobe/DescriptorBytes.h"

#include <cstdint>

namespace moorline {

class BusProbeDevice;
class UsbDevice;

// The "Hub Descriptor" section of a USB 2.0 (0x29) or SuperSpeed (0x2A) hub descriptor.
class DecodeHubDescriptor {
public:
    static void decodeBytes(DescriptorBytes bytes, BusProbeDevice& thisDevice);
};

} // namespace moorline
