// The part of MLBusDevice that reads a bus probe device; kept apart so that the record itself
// does not need the probe library.
#include "monitor/dock/MLBusDevice.h"
#include "monitor/usbprobe/BusProbeDevice.h"

namespace moorline {

// The key serves twice: it selects the description and is then cut out of it, so that the label
// does not stand before the number when the text is parsed.
std::uint8_t MLBusDevice::simpleIntParser(const BusProbeDevice& device, const std::string& key) {
    return intFromDescription(device.descriptionForName(key), key);
}

std::optional<std::string> MLBusDevice::simpleStringParser(const BusProbeDevice& device,
                                                           const std::string& key) {
    return stringFromDescription(device.descriptionForName(key), key);
}

// The dock station stays unset here; setDockStation() links it once a station is known.
std::shared_ptr<MLBusDevice> MLBusDevice::deviceWithBusProbeDevice(const BusProbeDevice& device) {
    auto record =
        std::make_shared<MLBusDevice>(device.vendorID(), device.productID(), device.locationID());
    // The three-number constructors compute the names at once, so the record needs no separate
    // updateNames() call.
    record->setInterfaceClass(MLBusInterfaceClass(simpleIntParser(device, "Interface Class:"),
                                                  simpleIntParser(device, "Interface Subclass:"),
                                                  simpleIntParser(device, "Interface Protocol:")));
    record->setDeviceClass(MLBusDeviceClass(simpleIntParser(device, "Device Class:"),
                                            simpleIntParser(device, "Device Subclass:"),
                                            simpleIntParser(device, "Device Protocol:")));
    // A description without a quote or backslash leaves its string unset rather than empty.
    record->setSerialNumber(simpleStringParser(device, "Serial Number String:"));
    record->setProductName(simpleStringParser(device, "Product String:"));
    record->setManufacturer(simpleStringParser(device, "Manufacturer String:"));
    return record;
}

} // namespace moorline
