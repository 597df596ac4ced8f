#pragma once

#include "monitor/usbprobe/BusProbeDevice.h"
#include "platform/UsbHost.h"

#include <vector>

namespace moorline {

// One forced enumeration of a bus through a BusProber (no user defaults are set, so
// suspended devices stay suspended). Empty when the bus could not be listed.
std::vector<BusProbeDevice> probeBus(UsbHost& host, bool* listed = nullptr);

} // namespace moorline
