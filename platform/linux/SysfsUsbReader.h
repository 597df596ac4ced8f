#pragma once

#include "platform/linux/UsbSysfsDecoding.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace moorline {

// What sysfs holds about one USB device that stays the same while it is connected: the kernel
// reads it when it enumerates the device.
struct UsbSysfsSnapshot {
    bool present = false; // the device's directory exists
    UsbPortFacts portFacts;
    UsbCachedDescriptors descriptors;
    std::string product; // the product string the kernel read; empty when the device has none
    std::string speed;   // the "speed" attribute as written (Mbit/s)
};

// The kernel's copy of a HID interface's report descriptor, and the driver that read it.
struct UsbHidReportCopy {
    std::string driver; // "hid-generic", "hid-multitouch", ...
    std::vector<std::uint8_t> report;

    bool operator==(const UsbHidReportCopy&) const = default;
};

// Reads a device's attributes from /sys/bus/usb/devices (or another root, for tests). A
// device is named by its bus and its port path from the root hub down.
class SysfsUsbReader {
public:
    explicit SysfsUsbReader(std::string root = "/sys/bus/usb/devices") : root_(std::move(root)) {}

    UsbSysfsSnapshot read(std::uint8_t bus, std::span<const std::uint8_t> ports) const;

    // bConfigurationValue now (it changes when a driver picks another configuration); nothing
    // when it cannot be read.
    std::optional<std::uint8_t> configurationValue(std::uint8_t bus,
                                                   std::span<const std::uint8_t> ports) const;

    // The strings the kernel holds now: the device's, and those of the active configuration
    // (`descriptors` and `configurationValue` say which interfaces it has).
    UsbKernelStrings strings(std::uint8_t bus, std::span<const std::uint8_t> ports,
                             const UsbCachedDescriptors& descriptors,
                             std::optional<std::uint8_t> configurationValue) const;

    // The report descriptor that the HID driver bound to interface `number` of the active
    // configuration holds; nothing when no HID driver is bound there.
    std::optional<UsbHidReportCopy> hidReport(std::uint8_t bus, std::span<const std::uint8_t> ports,
                                              std::uint8_t configurationValue,
                                              std::uint8_t number) const;

private:
    std::string root_;
};

} // namespace moorline
