#pragma once

#include "platform/DisplayRegistry.h"

#include <cstdint>
#include <map>
#include <string>

namespace moorline {

// Display connections from the DRM connectors under <sysfs>/class/drm: a connector whose
// "status" is "connected" is a display connection; its "edid" names the display. Built-in
// panels (eDP, LVDS, DSI) are the computer's own screen.
class DrmDisplayRegistry : public DisplayRegistry {
public:
    explicit DrmDisplayRegistry(std::string sysfsRoot = "/sys");

    std::optional<std::vector<DisplayConnection>> displayConnections() override;
    std::vector<Screen> screens() override;

    // The signal type of a connector name such as "card0-HDMI-A-1" (0 when unknown).
    static std::int32_t signalTypeOfConnector(const std::string& connectorName);
    static bool isBuiltInConnector(const std::string& connectorName);

private:
    struct Known {
        std::uint32_t id;
        std::string edid;
    };
    std::uint32_t identityFor(const std::string& connector, const std::string& edid);

    std::string drmDirectory_;
    std::map<std::string, Known> known_; // connected connectors and their identities
    std::uint32_t nextId_ = 1;
};

} // namespace moorline
