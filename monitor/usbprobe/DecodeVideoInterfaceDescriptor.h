#pragma once

#include "monitor/usbprobe/DescriptorBytes.h"

namespace moorline {

class BusProbeDevice;
class UsbDevice;

// Class-specific descriptors of a video interface (control and streaming) and of its
// interrupt endpoint.
class DecodeVideoInterfaceDescriptor {
public:
    static void decodeBytes(DescriptorBytes bytes, BusProbeDevice& thisDevice,
                            UsbDevice& deviceIntf);
};

} // namespace moorline
