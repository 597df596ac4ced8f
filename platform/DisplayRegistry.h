#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace moorline {

// One display connection with a display attached, as the peripheral detector records it.
struct DisplayConnection {
    // Stays the same for as long as the display stays connected; two connections never share
    // one.
    std::uint32_t id = 0;
    std::int32_t vendorID = 0;   // EDID manufacturer ID (the packed three letters)
    std::int32_t productID = 0;  // EDID product code
    std::int32_t serialID = 0;   // EDID serial number
    std::string name;            // monitor name, "" when the display gives none
    std::string path;            // where the platform keeps the connection
    std::int32_t signalType = 0; // 1 VGA, 2 DVI, 8 HDMI, 16 DisplayPort, 0 other
    std::string manufacturer;    // manufacturer text, "" when unknown
    bool builtIn = false;        // the computer's own panel

    bool operator==(const DisplayConnection&) const = default;
};

// A screen the desktop shows, for telling the computer's own screen from external ones.
struct Screen {
    std::uint32_t displayID = 0;
    std::uint32_t vendor = 0;
    std::uint32_t model = 0;
    std::uint32_t serial = 0;
    bool builtIn = false;
    bool atOrigin = false; // frame origin at (0, 0)
    bool main = false;     // the platform's main screen
};

class DisplayRegistry {
public:
    virtual ~DisplayRegistry() = default;
    // Connections with a display attached, in the platform's order; none when the platform
    // cannot list display connections at all.
    virtual std::optional<std::vector<DisplayConnection>> displayConnections() = 0;
    virtual std::vector<Screen> screens() = 0;
};

} // namespace moorline
