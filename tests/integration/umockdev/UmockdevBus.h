#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace moorline::testing {

// One interface of a device's active configuration as sysfs shows it ("1-2:1.0").
struct UmockdevUsbInterface {
    std::uint8_t number = 0;
    std::uint8_t alternate = 0; // current alternate setting
    std::string text;           // its string as the kernel read it; no attribute when empty
    // A HID device below the interface: the driver bound to it and its report descriptor.
    std::string hidDriver; // no HID device when empty
    std::vector<std::uint8_t> report;
};

// One USB device as sysfs and udev show it, for a umockdev testbed.
struct UmockdevUsbDevice {
    std::uint8_t bus = 1;
    std::vector<std::uint8_t> ports; // from the root hub down; empty for the root hub
    std::uint8_t devnum = 1;
    std::string speed = "480"; // Mbit/s, as the "speed" attribute writes it
    std::string product;       // no "product" attribute when empty
    std::string manufacturer;  // the same for these strings
    std::string serial;
    std::string configurationText; // the active configuration's string ("configuration")
    std::vector<UmockdevUsbInterface> interfaces;
    std::vector<std::uint8_t> descriptors; // device descriptor, then every configuration
    std::optional<std::uint8_t> configurationValue = 1; // nothing: no attribute
    std::string removable = "unknown";
    std::string runtimeStatus = "active";
    std::string connectType; // no port/connect_type when empty
};

// The sysfs path of a device below /sys ("/devices/pci0000:00/0000:00:14.0/usb1/1-2").
std::string umockdevSysfsPath(const UmockdevUsbDevice& device);

// The sysfs paths of the device's interfaces and their HID devices, children first.
std::vector<std::string> umockdevChildPaths(const UmockdevUsbDevice& device);

// One device in umockdev's text format (what umockdev-record writes and umockdev-run -d and
// umockdev_testbed_add_from_string read), its interfaces and HID devices before it.
std::string umockdevDeviceText(const UmockdevUsbDevice& device);

// A whole bus: every device, children before their parents as umockdev-record writes them,
// and one host controller per bus.
std::string umockdevBusText(const std::vector<UmockdevUsbDevice>& devices);

} // namespace moorline::testing
