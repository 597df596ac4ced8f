#pragma once

#include "monitor/usbprobe/BusProbeClass.h"

#include <cstdint>
#include <string>

namespace moorline {

class UsbDevice;

// "\"text\"" of string descriptor `index`, or "0x00" when the index is 0 or no text arrived.
std::string ProbeQuotedString(std::uint8_t index, UsbDevice& deviceIntf);

// Class triples with display names: device and device-qualifier descriptors.
BusProbeClass ProbeDeviceClassInfo(std::uint8_t classNum, std::uint8_t subclassNum,
                                   std::uint8_t protocolNum);
// Interface and interface-association descriptors.
BusProbeClass ProbeInterfaceClassInfo(std::uint8_t classNum, std::uint8_t subclassNum,
                                      std::uint8_t protocolNum);

// The vendor's name for a vendor ID written in decimal, or "unknown vendor".
std::string ProbeVendorName(const std::string& vendorIdDecimal);

} // namespace moorline
