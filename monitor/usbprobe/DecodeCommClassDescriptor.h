#pragma once

#include "monitor/usbprobe/DescriptorBytes.h"

namespace moorline {

class BusProbeDevice;

// Class-specific descriptors of a communications (CDC) interface: the functional descriptor's
// name by its subtype, and its bytes.
class DecodeCommClassDescriptor {
public:
    static void decodeBytes(DescriptorBytes bytes, BusProbeDevice& thisDevice);
};

} // namespace moorline
