#pragma once

#include "platform/UsbHost.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace moorline {

// Pure decoding of what Linux says about a USB device: where it sits, its port state and the
// descriptors the kernel read when the device was enumerated. No I/O, so all of it is tested
// and fuzzed on bytes and texts alone.

// Location ID: the bus number in the top 8 bits, then one nibble per hub tier, most
// significant first; a root hub (no ports) is 0xBB000000. Port numbers above 15 do not fit a
// nibble and are written as 15; tiers beyond the sixth are dropped.
std::uint32_t usbLocationID(std::uint8_t bus, std::span<const std::uint8_t> ports);

// The kernel's name for the device under /sys/bus/usb/devices: "usb1" for a root hub,
// "1-2.3" for port 3 of the hub on port 2 of bus 1.
std::string usbSysfsName(std::uint8_t bus, std::span<const std::uint8_t> ports);

// Speed code from the sysfs "speed" attribute (Mbit/s: 1.5, 12, 480, 5000, 10000, 20000 ...);
// nothing for an unknown text.
std::optional<std::uint8_t> usbSpeedCodeFromSysfs(std::string_view mbps);

// The sysfs facts that make up the port information flags.
struct UsbPortFacts {
    bool rootHub = false;           // no ports above it: the host controller's root hub
    bool attachedToRootHub = false; // plugged into a root hub port
    std::string removable;          // "removable", "fixed" or "unknown"
    std::string connectType;        // port/connect_type: "hotplug", "hardwired", "not used", ...
    std::string runtimeStatus;      // power/runtime_status: "active", "suspended", ...

    bool operator==(const UsbPortFacts&) const = default;
};

// kUSBPort* flags for a device that is present (so connected and enabled).
std::uint32_t usbPortInformation(const UsbPortFacts& facts);

// The sysfs "descriptors" attribute split into the device descriptor and each configuration's
// full descriptor set. The input is untrusted: a short device descriptor yields an empty one,
// and the walk stops at the first configuration whose header or wTotalLength does not fit.
struct UsbCachedDescriptors {
    std::vector<std::uint8_t> device;
    std::vector<std::vector<std::uint8_t>> configurations;

    bool operator==(const UsbCachedDescriptors&) const = default;
};
UsbCachedDescriptors splitUsbDescriptors(std::span<const std::uint8_t> blob);

// bConfigurationValue from sysfs: "" (unconfigured) is 0; nothing for text that is not a
// number from 0 to 255.
std::optional<std::uint8_t> usbConfigurationValue(std::string_view text);

// Answers the standard requests whose answers the kernel already holds: GET_DESCRIPTOR for the
// device descriptor and for configuration descriptor i, and GET_CONFIGURATION (when the value
// is known). The answer is what the device gave at enumeration, so these need neither the
// device node nor a wake-up. Returns nothing for any other request, which then goes to the
// device.
std::optional<IOReturn> answerFromKernelCopy(const UsbCachedDescriptors& descriptors,
                                             std::optional<std::uint8_t> configurationValue,
                                             const UsbSetup& setup, std::span<std::uint8_t> buffer,
                                             std::uint32_t& bytesTransferred);

} // namespace moorline
