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

// The distinct interface numbers of a configuration descriptor set, in the order they first
// appear. Only descriptors that lie wholly inside the set and wTotalLength are read.
std::vector<std::uint8_t> usbInterfaceNumbers(std::span<const std::uint8_t> configuration);

// iInterface of interface `number` in alternate setting `alternate`; nothing when the set has
// no such interface descriptor.
std::optional<std::uint8_t> usbInterfaceStringIndex(std::span<const std::uint8_t> configuration,
                                                    std::uint8_t number, std::uint8_t alternate);

// The configuration whose bConfigurationValue is `value` (not 0); nothing when none is.
const std::vector<std::uint8_t>* usbActiveConfiguration(const UsbCachedDescriptors& descriptors,
                                                        std::optional<std::uint8_t> value);

// The strings the kernel read from a device, as sysfs shows them: the kernel's UTF-8 text of
// each, without the line end that sysfs adds. The kernel reads them once, in one language (the
// first of the device's language table), and only while the device is configured for the
// configuration and interface ones.
struct UsbKernelStrings {
    struct Interface {
        std::uint8_t number = 0;
        std::uint8_t alternate = 0; // the interface's current alternate setting
        std::string text;           // that setting's iInterface

        bool operator==(const Interface&) const = default;
    };

    std::optional<std::string> manufacturer;  // iManufacturer of the device descriptor
    std::optional<std::string> product;       // iProduct
    std::optional<std::string> serial;        // iSerialNumber
    std::optional<std::string> configuration; // iConfiguration of the active configuration
    std::vector<Interface> interfaces;        // interfaces of the active configuration

    bool operator==(const UsbKernelStrings&) const = default;
};

// The kernel's text of string descriptor `index` (not 0): the text of whichever descriptor
// field names that index.
std::optional<std::string> usbKernelStringText(const UsbKernelStrings& strings,
                                               const UsbCachedDescriptors& descriptors,
                                               std::optional<std::uint8_t> configurationValue,
                                               std::uint8_t index);

// The language the kernel read a device's strings in, judged from the device's answer to
// string descriptor 0 (the language table) as the kernel judges it: the first language ID
// listed; English (0x0409) when the answer is not a string descriptor or lists no whole ID;
// nothing when the device gave no usable answer, in which case the kernel read no strings.
std::optional<std::uint16_t> usbKernelStringLanguage(IOReturn status,
                                                     std::span<const std::uint8_t> answer);

// The string descriptor (USB 2.0, 9.6.7) behind the kernel's UTF-8 text of it: the text in
// UTF-16LE after the bLength/bDescriptorType header. Nothing when the text is empty, is not
// UTF-8 or does not fit a descriptor (126 code units): the kernel never writes such a text.
std::optional<std::vector<std::uint8_t>> usbStringDescriptor(std::string_view utf8);

// bConfigurationValue from sysfs: "" (unconfigured) is 0; nothing for text that is not a
// number from 0 to 255.
std::optional<std::uint8_t> usbConfigurationValue(std::string_view text);

// A numeric attribute from 0 to 255 ("1\n", " 0\n"); nothing for any other text.
std::optional<std::uint8_t> usbAttributeByte(std::string_view text);

// Delivers an answer to a device-to-host request: its first min(answer, wLength, buffer) bytes
// into buffer, as a short control read delivers fewer bytes than asked; returns `status`.
IOReturn usbDeliverAnswer(IOReturn status, std::span<const std::uint8_t> answer,
                          const UsbSetup& setup, std::span<std::uint8_t> buffer,
                          std::uint32_t& bytesTransferred);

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
