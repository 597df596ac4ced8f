#include "monitor/dock/MLVarnholtDockStation.h"

#include "common/Interface.h"

namespace moorline {

MLVarnholtDockStation::MLVarnholtDockStation(const MLHardwareEntry& info, MLBusDeviceList devices)
    : devices_(std::move(devices)), modelName_(info.modelName) {}

std::shared_ptr<MLVarnholtDockStation>
MLVarnholtDockStation::initWithInfo(const MLHardwareEntry& info, const MLBusDeviceList& devices) {
    auto station = std::make_shared<MLVarnholtDockStation>(info, devices);
    for (const auto& device : station->devices_) {
        if (device)
            device->setDockStation(station);
    }
    return station;
}

std::optional<std::string> MLVarnholtDockStation::uniqueDockStation() const {
    if (!interface_)
        return std::nullopt;
    return modelName_.value_or("") + "-" + interface_->hardMac().sanitized().value_or("");
}

} // namespace moorline
