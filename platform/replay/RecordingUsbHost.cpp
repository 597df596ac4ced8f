/*
 * Wraps every non-null device of another host in a recorder and gathers the recordings into one
 * bus.
 */
#include "platform/replay/RecordingUsbHost.h"

namespace moorline {

IOReturn RecordingUsbHost::devices(DeviceList& devices) {
    DeviceList live;
    IOReturn result = host_.devices(live);
    devices.clear();
    recorders_.clear();
    if (result != kIOReturnSuccess)
        return result;
    for (auto& device : live) {
        if (!device)
            continue;
        // The recorder is shared with the caller, so answers to later probing show up in
        // recording().
        auto recorder = std::make_shared<RecordingUsbDevice>(device);
        recorders_.push_back(recorder);
        devices.push_back(recorder);
    }
    return kIOReturnSuccess;
}

RecordedBus RecordingUsbHost::recording() const {
    RecordedBus bus;
    for (const auto& recorder : recorders_)
        bus.devices.push_back(recorder->recording());
    return bus;
}

} // namespace moorline
