#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace moorline {

// The texts of the network tools port, in the shapes of networksetup's hardware-port listing
// and of ifconfig's interface status. Shared by every NetworkTools adapter so that they cannot
// drift apart.
class NetworkToolsText {
public:
    struct HardwarePort {
        std::string portName;          // "Wi-Fi", "USB 10/100/1000 LAN", ...
        std::string device;            // en0, en7, ...
        std::string ethernetAddress;   // aa:bb:cc:dd:ee:ff
        std::uint32_t usbLocation = 0; // the adapter's USB location ID; 0: not on USB
        bool operator==(const HardwarePort&) const = default;
    };

    struct LinkStatus {
        std::string device;
        std::string address; // aa:bb:cc:dd:ee:ff, or empty when the link has none
        bool up = false;
        bool carrier = false;
        unsigned mtu = 1500;
        bool operator==(const LinkStatus&) const = default;
    };

    // One block per port, each ending with an empty line. A USB-attached port has one more
    // line, "USB Location: 0x..." (its device's location ID), that tells the dock's own adapter
    // from others.
    static std::string hardwarePorts(const std::vector<HardwarePort>& ports);

    // "<device>: flags=<...> mtu N", "\tether <address>", "\tstatus: active|inactive"; the status
    // line is always the last one.
    static std::string interfaceStatus(const LinkStatus& status);

    // The 17 characters after the first "\tether ", or none when they are not there.
    static std::optional<std::string> etherAddress(const std::string& statusText);

    // Whether the flags of the first line list UP; none when the text has no flags.
    static std::optional<bool> isUp(const std::string& statusText);

    // Lower-case colon form of six bytes.
    static std::string colonAddress(const unsigned char* bytes, std::size_t length);

    // Replaces line breaks and other control characters (a name from a device may hold
    // anything) with spaces and trims, so that a name cannot break the block structure.
    static std::string printableName(const std::string& name);
};

} // namespace moorline
