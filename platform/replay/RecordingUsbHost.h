#pragma once

#include "platform/UsbHost.h"
#include "platform/replay/RecordedDevice.h"
#include "platform/replay/RecordingUsbDevice.h"

#include <memory>
#include <vector>

namespace moorline {

// Lists the devices of another host wrapped in RecordingUsbDevice, so that probing through
// it records every answer. recording() is the bus as last listed, in enumeration order.
class RecordingUsbHost : public UsbHost {
public:
    explicit RecordingUsbHost(UsbHost& host) : host_(host) {}

    IOReturn devices(DeviceList& devices) override;
    IOReturn addListener(UsbDeviceListener& listener) override {
        return host_.addListener(listener);
    }
    void removeListener(UsbDeviceListener& listener) override { host_.removeListener(listener); }

    RecordedBus recording() const;

private:
    UsbHost& host_;
    std::vector<std::shared_ptr<RecordingUsbDevice>> recorders_;
};

} // namespace moorline
