#pragma once

#include "monitor/usbprobe/DescriptorBytes.h"

namespace moorline {

class BusProbeDevice;
class UsbDevice;

// Class-specific descriptors of a communications (CDC) interface: the functional descriptor's
// name by its subtype, its bytes, and the fields of the subtypes 0x00 to 0x1C that CDC 1.2 and
// its subclass specifications (PSTN, ISDN, ECM, ATM, WMC, NCM, MBIM) define. String indexes
// (the Ethernet adapter's MAC address among them) are read from the device.
class DecodeCommClassDescriptor {
public:
    static void decodeBytes(DescriptorBytes bytes, BusProbeDevice& thisDevice,
                            UsbDevice& deviceIntf);
};

} // namespace moorline
