#pragma once

#include "monitor/dock/MLBusDeviceClass.h"
#include "monitor/dock/MLBusInterfaceClass.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace moorline {

class BusProbeDevice;
class MLVarnholtDockStation;

// A compact record of one USB device: IDs, location, class triples and its strings, read from
// the text of the bus probe's tree for the device.
class MLBusDevice {
public:
    MLBusDevice() = default;
    MLBusDevice(std::uint32_t vendor, std::uint32_t product, std::uint32_t location)
        : vendor_(vendor), product_(product), location_(location) {}

    static std::shared_ptr<MLBusDevice> deviceWithBusProbeDevice(const BusProbeDevice& device);

    // The two text parsers over descriptionForName(key) of the probe device.
    static std::uint8_t simpleIntParser(const BusProbeDevice& device, const std::string& key);
    static std::optional<std::string> simpleStringParser(const BusProbeDevice& device,
                                                         const std::string& key);
    // The same parsers over a text already looked up.
    static std::uint8_t intFromDescription(const std::string& text, const std::string& key);
    static std::optional<std::string> stringFromDescription(const std::string& text,
                                                            const std::string& key);

    // Tree relations from the location ID: one port nibble per hub tier below the bus byte.
    static unsigned levelOfLocation(std::uint32_t location);
    static unsigned portOfLocation(std::uint32_t location);
    unsigned level() const { return levelOfLocation(location_); }
    unsigned port() const { return portOfLocation(location_); }
    bool hasChild(const MLBusDevice& other) const;

    std::uint32_t vendor() const { return vendor_; }
    std::uint32_t product() const { return product_; }
    std::uint32_t location() const { return location_; }
    void setVendor(std::uint32_t v) { vendor_ = v; }
    void setProduct(std::uint32_t v) { product_ = v; }
    void setLocation(std::uint32_t v) { location_ = v; }
    const MLBusDeviceClass& deviceClass() const { return deviceClass_; }
    const MLBusInterfaceClass& interfaceClass() const { return interfaceClass_; }
    void setDeviceClass(const MLBusDeviceClass& c) { deviceClass_ = c; }
    void setInterfaceClass(const MLBusInterfaceClass& c) { interfaceClass_ = c; }
    const std::optional<std::string>& productName() const { return productName_; }
    const std::optional<std::string>& serialNumber() const { return serialNumber_; }
    const std::optional<std::string>& manufacturer() const { return manufacturer_; }
    void setProductName(std::optional<std::string> v) { productName_ = std::move(v); }
    void setSerialNumber(std::optional<std::string> v) { serialNumber_ = std::move(v); }
    void setManufacturer(std::optional<std::string> v) { manufacturer_ = std::move(v); }

    // The station that matched this device; held weakly (the station holds the devices).
    std::shared_ptr<MLVarnholtDockStation> dockStation() const { return dockStation_.lock(); }
    void setDockStation(const std::weak_ptr<MLVarnholtDockStation>& station) {
        dockStation_ = station;
    }

    std::string description() const;

    bool isEqualToDevice(const MLBusDevice* other) const;
    bool operator==(const MLBusDevice& other) const { return isEqualToDevice(&other); }

private:
    std::uint32_t vendor_ = 0;
    std::uint32_t product_ = 0;
    std::uint32_t location_ = 0;
    MLBusDeviceClass deviceClass_;
    MLBusInterfaceClass interfaceClass_;
    std::optional<std::string> productName_;
    std::optional<std::string> serialNumber_;
    std::optional<std::string> manufacturer_;
    std::weak_ptr<MLVarnholtDockStation> dockStation_;
};

using MLBusDeviceList = std::vector<std::shared_ptr<MLBusDevice>>;

} // namespace moorline
