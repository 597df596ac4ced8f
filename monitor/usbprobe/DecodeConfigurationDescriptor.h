#pragma once

#include "monitor/usbprobe/DescriptorBytes.h"

#include <cstdint>

namespace moorline {

class BusProbeDevice;
class UsbDevice;

// One configuration (or other-speed configuration) section. `header` holds at least
// {bLength, bDescriptorType, wTotalLength}; a wTotalLength of 0 marks a header that could
// not be read, and the section then reports the failure for the first bDescriptorType bytes.
// headerError is the failure of that header read, shown when the retry here reports none.
class DecodeConfigurationDescriptor {
public:
    static void decodeBytes(DescriptorBytes header, BusProbeDevice& thisDevice,
                            UsbDevice& deviceIntf, int configNumber, int currentConfig,
                            bool isOtherSpeedDesc, std::uint32_t headerError = 0);
};

} // namespace moorline
