/*
 * Declares the static entry point that turns one interface association descriptor into a node of
 * the probed device's properties.
 */
#pragma once

#include "monitor/usbprobe/DescriptorBytes.h"

#include <cstdint>

namespace moorline {

class BusProbeDevice;
class UsbDevice;

// The "Interface Association" node.
class DecodeInterfaceAssociationDescriptor {
public:
    static void decodeBytes(DescriptorBytes bytes, BusProbeDevice& thisDevice,
                            UsbDevice& deviceIntf);
};

} // namespace moorline
