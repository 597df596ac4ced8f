#pragma once

#include "platform/UsbHost.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace moorline::test {

// A USB host whose arrivals the test fires; it records who listens.
class FakeUsbHost : public UsbHost {
public:
    IOReturn devices(DeviceList& devices) override {
        ++deviceQueries;
        devices.clear();
        return kIOReturnSuccess;
    }
    IOReturn addListener(UsbDeviceListener& listener) override {
        if (failRegistration) {
            return kIOReturnError;
        }
        std::lock_guard lock(mutex_);
        listeners_.push_back(&listener);
        return kIOReturnSuccess;
    }
    void removeListener(UsbDeviceListener& listener) override {
        std::lock_guard lock(mutex_);
        std::erase(listeners_, &listener);
    }
    void arrive() {
        std::lock_guard lock(mutex_);
        for (auto* listener : listeners_) {
            listener->deviceArrived();
        }
    }
    size_t listenerCount() const {
        std::lock_guard lock(mutex_);
        return listeners_.size();
    }

    bool failRegistration = false;
    int deviceQueries = 0;

private:
    mutable std::mutex mutex_;
    std::vector<UsbDeviceListener*> listeners_;
};

} // namespace moorline::test
