#pragma once

#include "platform/replay/RecordedDevice.h"
#include "tests/integration/umockdev/EmulatedUsbDevice.h"
#include "tests/integration/umockdev/LinuxBusView.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace moorline::testing {

// A recorded bus made live under umockdev, in this process (which needs umockdev's preload):
// the sysfs tree Linux shows for it (LinuxBusView) in a testbed, and behind each device node
// an EmulatedUsbDevice answering as the recorded device. Devices can leave and come back.
class EmulatedBus {
public:
    using Behaviour = EmulatedUsbDevice::Behaviour;

    explicit EmulatedBus(const RecordedBus& recording);
    ~EmulatedBus();
    EmulatedBus(const EmulatedBus&) = delete;
    EmulatedBus& operator=(const EmulatedBus&) = delete;

    const LinuxBusView& view() const { return view_; }
    std::size_t size() const { return view_.sysfs.size(); }
    // The device behind sysfs entry i in its current connection (nullptr while unplugged).
    const EmulatedUsbDevice* device(std::size_t i) const { return devices_[i].get(); }

    // Control requests and opens that reached any device node since the bus was made.
    std::size_t requests() const;
    int opens() const;

    // Device i leaves the bus, with a removal event.
    void unplug(std::size_t i);
    // Device i comes back under device number `devnum` (a new connection), with an arrival
    // event; its node answers as `behaviour` says.
    void plug(std::size_t i, std::uint8_t devnum, Behaviour behaviour = Behaviour::Answer);

private:
    void attach(std::size_t i, Behaviour behaviour);

    UMockdevTestbed* testbed_;
    LinuxBusView view_;
    std::vector<std::unique_ptr<EmulatedUsbDevice>> devices_;
    std::size_t requestsBefore_ = 0; // of devices that left
    int opensBefore_ = 0;
};

} // namespace moorline::testing
