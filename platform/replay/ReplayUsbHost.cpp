#include "platform/replay/ReplayUsbHost.h"

#include "platform/replay/RecordedBusReader.h"
#include "platform/replay/ReplayUsbDevice.h"

#include <algorithm>

namespace moorline {

ReplayUsbHost::ReplayUsbHost(const RecordedBus& bus) {
    for (const auto& device : bus.devices)
        devices_.push_back(std::make_shared<ReplayUsbDevice>(device));
}

std::unique_ptr<ReplayUsbHost> ReplayUsbHost::fromFile(const std::string& path,
                                                       std::string* error) {
    auto bus = RecordedBusReader::readFile(path, error);
    if (!bus)
        return nullptr;
    return std::make_unique<ReplayUsbHost>(*bus);
}

IOReturn ReplayUsbHost::devices(DeviceList& devices) {
    std::lock_guard lock(mutex_);
    devices.clear();
    if (enumerationFailure_ != kIOReturnSuccess)
        return enumerationFailure_;
    devices = devices_;
    return kIOReturnSuccess;
}

IOReturn ReplayUsbHost::addListener(UsbDeviceListener& listener) {
    std::lock_guard lock(mutex_);
    if (registrationFailure_ != kIOReturnSuccess)
        return registrationFailure_;
    listeners_.push_back(&listener);
    return kIOReturnSuccess;
}

void ReplayUsbHost::removeListener(UsbDeviceListener& listener) {
    std::lock_guard lock(mutex_);
    std::erase(listeners_, &listener);
}

void ReplayUsbHost::addDevice(const RecordedDevice& device) {
    {
        std::lock_guard lock(mutex_);
        devices_.push_back(std::make_shared<ReplayUsbDevice>(device));
    }
    notify(true);
}

bool ReplayUsbHost::removeDevice(std::uint32_t locationID) {
    std::size_t removed = 0;
    {
        std::lock_guard lock(mutex_);
        removed = std::erase_if(devices_, [&](const std::shared_ptr<UsbDevice>& device) {
            std::uint32_t location = 0;
            return device->getLocationID(location) == kIOReturnSuccess && location == locationID;
        });
    }
    if (removed > 0)
        notify(false);
    return removed > 0;
}

void ReplayUsbHost::setEnumerationFailure(IOReturn code) {
    std::lock_guard lock(mutex_);
    enumerationFailure_ = code;
}

void ReplayUsbHost::setRegistrationFailure(IOReturn code) {
    std::lock_guard lock(mutex_);
    registrationFailure_ = code;
}

void ReplayUsbHost::notify(bool arrived) {
    // Listeners run outside the lock, so they may list the bus from their handler.
    std::vector<UsbDeviceListener*> listeners;
    {
        std::lock_guard lock(mutex_);
        listeners = listeners_;
    }
    for (UsbDeviceListener* listener : listeners) {
        if (arrived)
            listener->deviceArrived();
        else
            listener->deviceRemoved();
    }
}

} // namespace moorline
