#pragma once

#include "monitor/usbprobe/DescriptorBytes.h"

#include <cstdint>

namespace moorline {

class BusProbeDevice;
class UsbDevice;

// The "Device Descriptor" section; sets usbRelease, deviceClassInfo, vendorID, productID and
// the device description.
class DecodeDeviceDescriptor {
public:
    static void decodeBytes(DescriptorBytes bytes, BusProbeDevice& thisDevice,
                            UsbDevice& deviceIntf, bool wasSuspended);
};

} // namespace moorline
