#pragma once

#include "platform/UsbHost.h"
#include "platform/linux/SysfsUsbReader.h"
#include "platform/linux/UsbConnectionCache.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

struct libusb_context;

namespace moorline {

// The USB bus through libusb-1.0. Devices are listed in a fixed order (bus, then port path
// from the root hub down, parents before children), so two walks of an unchanged bus agree.
// The host keeps one UsbConnectionCache per connection it lists (bus, port path and device
// number: a device that is attached again or re-enumerated gets a new number), so what a
// device answered serves later listings; a listing drops the caches of devices that left.
// Listing and requests run on one thread. Arrivals and removals come from libusb hotplug on an
// event thread of the host's own, started with the first listener and stopped when the host
// goes.
class LibusbUsbHost final : public UsbHost {
public:
    // Nothing (with *error set) when libusb cannot be started.
    static std::unique_ptr<LibusbUsbHost> create(std::string* error,
                                                 std::string sysfsRoot = "/sys/bus/usb/devices");
    ~LibusbUsbHost() override;
    LibusbUsbHost(const LibusbUsbHost&) = delete;
    LibusbUsbHost& operator=(const LibusbUsbHost&) = delete;

    IOReturn devices(DeviceList& devices) override;
    // Timeout of every request that goes to a device, for devices listed from now on.
    void setRequestTimeout(unsigned milliseconds) { requestTimeoutMs_ = milliseconds; }
    // Listeners are called on the event thread; they must not add or remove listeners there.
    IOReturn addListener(UsbDeviceListener& listener) override;
    void removeListener(UsbDeviceListener& listener) override;

    // True when this process may open every device node of the bus (needed for requests that
    // go to the devices); otherwise *error names the first node it may not open.
    bool checkAccess(std::string* error);

private:
    LibusbUsbHost(std::shared_ptr<libusb_context> context, std::string sysfsRoot);
    void notifyListeners(bool arrived);
    void runEvents();
    void stopEvents();

    // One connection of a device: bus, port path, device number.
    using ConnectionKey = std::tuple<std::uint8_t, std::vector<std::uint8_t>, std::uint8_t>;

    std::shared_ptr<libusb_context> context_;
    SysfsUsbReader sysfs_;
    unsigned requestTimeoutMs_;
    std::map<ConnectionKey, std::shared_ptr<UsbConnectionCache>> connections_;

    // Two locks: no libusb call is made under the lock that notifications take, so a
    // registration change never waits on a listener being told while libusb delivers the
    // event (possibly under locks of its own).
    std::mutex registrationMutex_; // guards the hotplug registration and the event thread
    std::mutex listenersMutex_;    // guards listeners_
    std::vector<UsbDeviceListener*> listeners_;
    bool hotplugRegistered_ = false;
    int hotplugHandle_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread eventThread_;
};

} // namespace moorline
