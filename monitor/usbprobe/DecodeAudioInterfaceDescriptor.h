#pragma once

#include "monitor/usbprobe/DescriptorBytes.h"

namespace moorline {

class BusProbeDevice;

// Class-specific descriptors of an audio interface (control and streaming) and of its
// endpoints, decoded by the Audio 1.0 or Audio 2.0 rules as the interface protocol says.
class DecodeAudioInterfaceDescriptor {
public:
    static void decodeBytes(DescriptorBytes bytes, BusProbeDevice& thisDevice);
};

} // namespace moorline
