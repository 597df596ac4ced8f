#pragma once

#include "platform/linux/UsbSysfsDecoding.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace moorline {

// What sysfs holds about one USB device at the moment it is read.
struct UsbSysfsSnapshot {
    bool present = false; // the device's directory exists
    UsbPortFacts portFacts;
    UsbCachedDescriptors descriptors;
    std::optional<std::uint8_t> configurationValue;
    std::string product; // the product string the kernel read; empty when the device has none
    std::string speed;   // the "speed" attribute as written (Mbit/s)
};

// Reads a device's attributes from /sys/bus/usb/devices (or another root, for tests).
class SysfsUsbReader {
public:
    explicit SysfsUsbReader(std::string root = "/sys/bus/usb/devices") : root_(std::move(root)) {}
    UsbSysfsSnapshot read(std::uint8_t bus, std::span<const std::uint8_t> ports) const;

private:
    std::string root_;
};

} // namespace moorline
