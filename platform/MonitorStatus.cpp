#include "platform/MonitorStatus.h"

#include "common/Nesting.h"

#include <cstdio>

namespace moorline {

namespace {

Json textOrNull(const std::string& text) {
    return text.empty() ? Json(nullptr) : Json(text);
}

std::string hex(std::uint32_t value, int digits) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%0*x", digits, value);
    return buffer;
}

} // namespace

Json MonitorStatus::toJson() const {
    Json json = Json::object();
    json["version"] = textOrNull(version);
    json["installRoot"] = textOrNull(installRoot);
    json["appLaunched"] = appLaunched;
    json["polling"] = polling;

    if (dockName.empty() && dockModel.empty()) {
        json["dock"] = nullptr;
    } else {
        Json devices = Json::array();
        for (const auto& device : dockDevices)
            devices.push_back({{"vendor", hex(device.vendor, 4)},
                               {"product", hex(device.product, 4)},
                               {"location", hex(device.location, 8)},
                               {"name", device.name}});
        json["dock"] = {{"model", textOrNull(dockModel)},
                        {"name", textOrNull(dockName)},
                        {"devices", std::move(devices)}};
    }
    json["noDockReason"] = textOrNull(noDockReason);

    json["wifi"] = wifiInterface.empty() ? Json(nullptr)
                                         : Json{{"interface", wifiInterface},
                                                {"address", textOrNull(wifiAddress)},
                                                {"down", wifiDown}};
    json["dockInterface"] = dockInterface.empty()
                                ? Json(nullptr)
                                : Json{{"interface", dockInterface},
                                       {"address", textOrNull(dockInterfaceAddress)},
                                       {"linkActive", linkActive},
                                       {"observationsWithoutLink", observationsWithoutLink},
                                       {"linkLive", linkLive},
                                       {"addressCloned", addressCloned}};

    Json applied = nullptr;
    if (!appliedConfiguration.empty()) {
        applied = Nesting::parseJson(appliedConfiguration);
        if (applied.is_discarded())
            applied = appliedConfiguration; // shown as the text it is
    }
    json["appliedConfiguration"] = std::move(applied);

    json["upload"] = {{"state", upload},
                      {"host", textOrNull(uploadHost)},
                      {"port", uploadPort},
                      {"unreachableSince", textOrNull(uploadUnreachableSince)},
                      {"error", textOrNull(uploadError)},
                      {"recordsWaiting", recordsWaiting}};
    json["modelDatabase"] = {{"date", textOrNull(modelDatabaseDate)}, {"models", models}};
    json["lastFault"] = lastFault.empty()
                            ? Json(nullptr)
                            : Json{{"line", lastFault}, {"time", textOrNull(lastFaultTime)}};
    return json;
}

} // namespace moorline
