#pragma once

#include "monitor/dock/MLBusDevice.h"
#include "monitor/dock/MLHardwareEntry.h"

#include <memory>
#include <optional>
#include <string>

namespace moorline {

class Interface;

// One recognised dock: its model, the bus devices matched to the model's nodes (pre-order),
// and the Ethernet interface that the dock session attaches later.
class MLVarnholtDockStation {
public:
    MLVarnholtDockStation(const MLHardwareEntry& info, MLBusDeviceList devices);

    // A station for a matched entry; each matched device gets a weak link back to it.
    static std::shared_ptr<MLVarnholtDockStation> initWithInfo(const MLHardwareEntry& info,
                                                               const MLBusDeviceList& devices);

    const MLBusDeviceList& devices() const { return devices_; }
    void setDevices(MLBusDeviceList devices) { devices_ = std::move(devices); }
    const std::shared_ptr<Interface>& interface() const { return interface_; }
    void setInterface(std::shared_ptr<Interface> interface) { interface_ = std::move(interface); }
    const std::optional<std::string>& modelName() const { return modelName_; }
    void setModelName(std::optional<std::string> name) { modelName_ = std::move(name); }
    const std::optional<std::string>& dockName() const { return dockName_; }
    void setDockName(std::optional<std::string> name) { dockName_ = std::move(name); }

    // "<model name>-<sanitized hardware address>" once the interface is known; none before.
    std::optional<std::string> uniqueDockStation() const;

private:
    MLBusDeviceList devices_;
    std::shared_ptr<Interface> interface_;
    std::optional<std::string> modelName_;
    std::optional<std::string> dockName_;
};

} // namespace moorline
