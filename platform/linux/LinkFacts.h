#pragma once

#include <cstdint>
#include <string>

namespace moorline {

// What sysfs tells about the device behind a network link.
struct DeviceFacts {
    bool hasDevice = false; // backed by hardware (not a virtual link)
    bool wireless = false;
    bool usb = false;
    std::string usbProduct;        // the USB device's product string, as the device gave it
    std::uint32_t usbLocation = 0; // the USB device's location ID (bus, then one nibble a tier)
    bool operator==(const DeviceFacts&) const = default;
};

// One kernel network link with the facts the hardware-port listing is made from.
struct LinkFacts {
    int ifindex = 0;
    std::string kernelName;
    bool ethernet = false;        // an Ethernet-type link (has a MAC address)
    std::string address;          // current address, lower-case colon form
    std::string permanentAddress; // factory address from the driver; empty when it has none
    std::string hardwareAddress;  // what the listing shows: permanent, else the first address seen
    bool up = false;
    bool carrier = false;
    unsigned mtu = 0;
    DeviceFacts device;
    bool operator==(const LinkFacts&) const = default;
};

} // namespace moorline
