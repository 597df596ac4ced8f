#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace moorline::testing {

// One USB device as sysfs and udev show it, for a umockdev testbed.
struct UmockdevUsbDevice {
    std::uint8_t bus = 1;
    std::vector<std::uint8_t> ports; // from the root hub down; empty for the root hub
    std::uint8_t devnum = 1;
    std::string speed = "480";             // Mbit/s, as the "speed" attribute writes it
    std::string product;                   // no "product" attribute when empty
    std::vector<std::uint8_t> descriptors; // device descriptor, then every configuration
    std::optional<std::uint8_t> configurationValue = 1; // nothing: no attribute
    std::string removable = "unknown";
    std::string runtimeStatus = "active";
    std::string connectType; // no port/connect_type when empty
};

// The sysfs path of a device below /sys ("/devices/pci0000:00/0000:00:14.0/usb1/1-2").
std::string umockdevSysfsPath(const UmockdevUsbDevice& device);

// One device in umockdev's text format (what umockdev-record writes and umockdev-run -d and
// umockdev_testbed_add_from_string read).
std::string umockdevDeviceText(const UmockdevUsbDevice& device);

// A whole bus: every device, children before their parents as umockdev-record writes them,
// and one host controller per bus.
std::string umockdevBusText(const std::vector<UmockdevUsbDevice>& devices);

} // namespace moorline::testing
