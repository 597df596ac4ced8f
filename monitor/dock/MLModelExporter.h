#pragma once

#include "common/Json.h"
#include "monitor/dock/MLBusDevice.h"

#include <optional>
#include <string>
#include <vector>

namespace moorline {

// Makes a model-file dictionary from the devices present on a bus, so that a dock the
// database does not know can be added: one variant whose roots are the devices at the given
// locations, wherever they hang, each with the devices below it on the same bus. Every node
// below a root carries its port; the roots carry none.
class MLModelExporter {
public:
    static std::optional<Json> modelWithName(const std::string& modelName,
                                             const MLBusDeviceList& devices,
                                             const std::vector<std::uint32_t>& rootLocations,
                                             std::string* error = nullptr);
};

} // namespace moorline
