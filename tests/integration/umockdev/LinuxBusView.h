#pragma once

#include "platform/replay/RecordedDevice.h"
#include "tests/integration/umockdev/UmockdevBus.h"

#include <vector>

namespace moorline::testing {

// A recorded bus as Linux would show it: the sysfs tree of its devices for a umockdev testbed,
// and the recording of what the libusb adapter can answer on that testbed. Linux lists only
// devices that gave their device and configuration descriptors, in port order; the adapter
// answers those descriptors and the current configuration from the kernel's copy, takes its
// port flags from sysfs, cannot suspend, and gets no answer to any other request (umockdev's
// device nodes take no USB requests), which a recording expresses by leaving it out.
struct LinuxBusView {
    std::vector<UmockdevUsbDevice> sysfs;
    RecordedBus expected;
};

LinuxBusView linuxBusView(const RecordedBus& recording);

} // namespace moorline::testing
