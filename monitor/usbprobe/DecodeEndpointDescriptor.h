#pragma once

#include "monitor/usbprobe/DescriptorBytes.h"

#include <cstdint>

namespace moorline {

class BusProbeDevice;
class UsbDevice;

// Endpoint descriptors and SuperSpeed endpoint companions.
class DecodeEndpointDescriptor {
public:
    static void decodeBytes(DescriptorBytes bytes, BusProbeDevice& thisDevice,
                            bool isOtherSpeedDesc);
    // endpointType: transfer type of the endpoint the companion follows.
    static void decodeBytesCompanion(DescriptorBytes bytes, BusProbeDevice& thisDevice,
                                     std::uint8_t endpointType);
};

} // namespace moorline
