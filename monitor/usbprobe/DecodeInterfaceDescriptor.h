#pragma once

#include "monitor/usbprobe/DescriptorBytes.h"

#include <cstdint>

namespace moorline {

class BusProbeDevice;
class UsbDevice;

// One interface node with its settings and class.
class DecodeInterfaceDescriptor {
public:
    static void decodeBytes(DescriptorBytes bytes, BusProbeDevice& thisDevice,
                            UsbDevice& deviceIntf);
};

} // namespace moorline
