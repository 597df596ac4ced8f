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
// rule ignores the bus, but a model should describe one physical tree. Inside the tree every
// node keeps its port on its parent; a root gets none, as its port is the host's (or a hub's
// in front of the dock), which changes whenever the dock is plugged elsewhere.
Json nodeFor(const MLBusDevice& device, const MLBusDeviceList& devices, bool isRoot) {
    Json node = {{"Vid", hexId(device.vendor())}, {"Pid", hexId(device.product())}};
    if (!isRoot)
        node["PortNumber"] = std::to_string(device.port());
    Json children = Json::array();
    for (const auto& other : devices) {
        if (other && (other->location() >> 24) == (device.location() >> 24) &&
            device.hasChild(*other))
            children.push_back(nodeFor(*other, devices, false));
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
        if (!root) {
            char text[64];
            std::snprintf(text, sizeof text, "no device at location 0x%08x", location);
            if (error)
                *error = text;
            return std::nullopt;
        }
        roots.push_back(nodeFor(*root, devices, true));
    }
    return Json{{"ModelName", modelName},
                {"IsThunderbolt", false},
                {"UsbTree", Json::array({{{"UsbTree", std::move(roots)}}})}};
}

} // namespace moorline
