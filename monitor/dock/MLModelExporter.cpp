#include "monitor/dock/MLModelExporter.h"

#include <cstdio>

namespace moorline {

namespace {

std::string hexId(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04x", value);
    return text;
}

// Bus devices below a device by location ID alone, restricted to its own bus: the matching
// rule ignores the bus, but a model should describe one physical tree.
Json nodeFor(const MLBusDevice& device, const MLBusDeviceList& devices) {
    Json node = {{"Vid", hexId(device.vendor())},
                 {"Pid", hexId(device.product())},
                 {"PortNumber", std::to_string(device.port())}};
    Json children = Json::array();
    for (const auto& other : devices) {
        if (other && (other->location() >> 24) == (device.location() >> 24) &&
            device.hasChild(*other))
            children.push_back(nodeFor(*other, devices));
    }
    if (!children.empty())
        node["Subdevice"] = std::move(children);
    return node;
}

} // namespace

std::optional<Json> MLModelExporter::modelWithName(const std::string& modelName,
                                                   const MLBusDeviceList& devices,
                                                   const std::vector<std::uint32_t>& rootLocations,
                                                   std::string* error) {
    Json roots = Json::array();
    for (const auto location : rootLocations) {
        const MLBusDevice* root = nullptr;
        for (const auto& device : devices) {
            if (device && device->location() == location) {
                root = device.get();
                break;
            }
        }
        char text[64];
        if (!root) {
            std::snprintf(text, sizeof text, "no device at location 0x%08x", location);
            if (error)
                *error = text;
            return std::nullopt;
        }
        if (root->level() > 1) {
            // Model roots are looked for on root ports only.
            std::snprintf(text, sizeof text, "the device at 0x%08x is not on a root port",
                          location);
            if (error)
                *error = text;
            return std::nullopt;
        }
        roots.push_back(nodeFor(*root, devices));
    }
    return Json{{"ModelName", modelName},
                {"IsThunderbolt", false},
                {"UsbTree", Json::array({{{"UsbTree", std::move(roots)}}})}};
}

} // namespace moorline
