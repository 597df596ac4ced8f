#pragma once

#include "platform/UsbHost.h"
#include "platform/linux/SysfsUsbReader.h"

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

namespace moorline {

// The answer to one control request: its return code and the bytes that arrived.
struct UsbAnswer {
    IOReturn status = kIOReturnSuccess;
    std::vector<std::uint8_t> data;

    bool operator==(const UsbAnswer&) const = default;
};

// One connection of a USB device (the kernel gives a device a new device number each time it
// is attached or re-enumerated), from the first listing that shows it until the first that
// does not: what sysfs said about it when it was enumerated, and every descriptor it has
// answered. A descriptor does not change while the device stays connected, so the first
// answer (a failure included) serves every later refresh and the device is asked once.
// Not thread-safe: the listing and the requests of one host run on one thread.
class UsbConnectionCache {
public:
    explicit UsbConnectionCache(UsbSysfsSnapshot facts) : facts_(std::move(facts)) {}

    const UsbSysfsSnapshot& facts() const { return facts_; }

    // True for the requests whose answer is fixed for a connection: standard GET_DESCRIPTOR
    // (device to host, any recipient) and the hub class's GET_DESCRIPTOR. Every other request
    // may read live state (a status, a setting, a vendor register) and is asked each time.
    static bool keepsAnswerTo(const UsbSetup& setup);

    // The answer kept for exactly these setup fields, or nullptr.
    const UsbAnswer* find(const UsbSetup& setup) const;
    const UsbAnswer& keep(const UsbSetup& setup, UsbAnswer answer);

    // Once a request shows that the device will not answer in this connection (it timed out
    // or is gone), this code fails every later request without sending it.
    std::optional<IOReturn> deviceFailure() const { return deviceFailure_; }
    void setDeviceFailure(IOReturn code) { deviceFailure_ = code; }

private:
    UsbSysfsSnapshot facts_;
    std::unordered_map<std::uint64_t, UsbAnswer> answers_; // by the packed setup fields
    std::optional<IOReturn> deviceFailure_;
};

} // namespace moorline
