#pragma once

#include "platform/replay/RecordedDevice.h"
#include "tests/integration/umockdev/UmockdevBus.h"

#include <vector>

namespace moorline::testing {

// A recorded bus as Linux would show it: the sysfs tree of its devices for a umockdev testbed,
// and the recording of what the libusb adapter can answer on that testbed. Linux lists only
// devices that gave their device and configuration descriptors, in port order. The kernel
// holds their descriptors, the current configuration, the strings it read at enumeration (in
// the device's first language) and the report descriptors of HID interfaces (bound to the
// generic driver here); the adapter takes its port flags from sysfs and cannot suspend.
struct LinuxBusView {
    std::vector<UmockdevUsbDevice> sysfs;
    // What the adapter answers when the device nodes take no USB requests (umockdev's own
    // nodes): only what the kernel holds without the device's help (a recording leaves the
    // rest out). Strings are not among it: which language the kernel's copies are in, only the
    // device can say.
    RecordedBus expected;
    // What it answers when each node answers as the recorded device (EmulatedUsbDevice with
    // `devices`): everything the recording holds.
    RecordedBus expectedWithDevices;
    // The recorded device behind each entry of `sysfs`, awake.
    std::vector<RecordedDevice> devices;
    // The string indexes whose text the kernel holds, for each entry of `sysfs`.
    std::vector<std::vector<std::uint8_t>> kernelStrings;
};

LinuxBusView linuxBusView(const RecordedBus& recording);

} // namespace moorline::testing
