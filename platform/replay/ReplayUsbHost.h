#pragma once

#include "platform/UsbHost.h"
#include "platform/replay/RecordedDevice.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace moorline {

// A USB bus played from a recording. Devices can be added and removed while it runs (from
// any thread); listeners are told on the thread that adds or removes.
class ReplayUsbHost : public UsbHost {
public:
    explicit ReplayUsbHost(const RecordedBus& bus = {});
    // nullptr and *error set when the file cannot be read or is not a valid recording.
    static std::unique_ptr<ReplayUsbHost> fromFile(const std::string& path, std::string* error);

    IOReturn devices(DeviceList& devices) override;
    IOReturn addListener(UsbDeviceListener& listener) override;
    void removeListener(UsbDeviceListener& listener) override;

    // Appended at the end of the enumeration order.
    void addDevice(const RecordedDevice& device);
    // Removes the devices recorded at this location ID; whether there was one.
    bool removeDevice(std::uint32_t locationID);

    // Injected failures: listing the bus, and registering a listener.
    void setEnumerationFailure(IOReturn code);
    void setRegistrationFailure(IOReturn code);

private:
    void notify(bool arrived);

    std::mutex mutex_;
    DeviceList devices_;
    std::vector<UsbDeviceListener*> listeners_;
    IOReturn enumerationFailure_ = kIOReturnSuccess;
    IOReturn registrationFailure_ = kIOReturnSuccess;
};

} // namespace moorline
