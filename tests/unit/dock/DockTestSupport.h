/*
 * Builds dock test inputs in memory: bus devices, and model trees whose nodes nest through the
 * children argument before being wrapped as variants.
 */
#pragma once

#include "common/Json.h"
#include "monitor/dock/MLBusDevice.h"

#include <memory>
#include <string>

namespace moorline::testing_support {

inline std::shared_ptr<MLBusDevice> busDevice(std::uint32_t vid, std::uint32_t pid,
                                              std::uint32_t location) {
    return std::make_shared<MLBusDevice>(vid, pid, location);
}

// A model node as it appears in a model file.
inline Json node(const std::string& vid, const std::string& pid, Json children = nullptr,
                 const char* port = nullptr) {
    Json n = {{"Vid", vid}, {"Pid", pid}};
    // Null children leave the key out, while an empty array still writes it.
    if (!children.is_null())
        n["Subdevice"] = std::move(children);
    if (port)
        n["PortNumber"] = port;
    return n;
}

inline Json model(const std::string& name, Json variants, bool thunderbolt = false) {
    Json m = {{"ModelName", name}, {"UsbTree", Json::array()}};
    if (thunderbolt)
        m["IsThunderbolt"] = true;
    // Each variant is a list of root nodes wrapped in its own object, so the key repeats:
    // m["UsbTree"][0]["UsbTree"][0] is the first variant's first root.
    for (auto& roots : variants)
        m["UsbTree"].push_back({{"UsbTree", roots}});
    return m;
}

} // namespace moorline::testing_support
