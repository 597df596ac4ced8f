#pragma once

#include "common/Json.h"
#include "monitor/usbprobe/BusProbeClass.h"
#include "monitor/usbprobe/OutlineViewNode.h"

#include <cstdint>
#include <string>

namespace moorline {

class UsbDevice;

// One enumerated USB device: its numeric facts and the name/value tree of its descriptors.
// Other parts of the monitor read the tree by node name (descriptionForName), so node names
// and value texts are an interface.
class BusProbeDevice {
public:
    BusProbeDevice();

    OutlineViewNode& rootNode() { return rootNode_; }
    const OutlineViewNode& rootNode() const { return rootNode_; }

    // Adds a node at the tree depth (see OutlineViewNode::addNode). Text that is not valid
    // UTF-8 is stored as "".
    void addProperty(const char* name, const char* value, int depth);
    // Style 0: "%d"; style 1: "0x" + upper-case hex, 2*size digits; other styles: "".
    void addNumberProperty(const char* name, std::uint32_t value, int size, int depth, int style);
    // Reads string descriptor `stringIndex` (language 0x0409): "%d \"text\"" or "%d (none)".
    void addStringProperty(const char* name, std::uint8_t stringIndex, UsbDevice& deviceInterface,
                           int depth);

    const std::string& deviceName() const { return rootNode_.name(); }
    void setDeviceName(std::string name) { rootNode_.setName(std::move(name)); }
    const std::string& deviceDescription() const { return rootNode_.value(); }
    void setDeviceDescription(std::string text) { rootNode_.setValue(std::move(text)); }

    std::uint8_t speed() const { return speed_; }
    void setSpeed(std::uint8_t value) { speed_ = value; }
    std::uint16_t address() const { return address_; }
    void setAddress(std::uint16_t value) { address_ = value; }
    std::uint32_t locationID() const { return locationID_; }
    void setLocationID(std::uint32_t value) { locationID_ = value; }
    std::uint32_t vendorID() const { return vendorID_; }
    void setVendorID(std::uint32_t value) { vendorID_ = value; }
    std::uint32_t productID() const { return productID_; }
    void setProductID(std::uint32_t value) { productID_ = value; }
    std::uint16_t usbRelease() const { return usbRelease_; }
    void setUsbRelease(std::uint16_t value) { usbRelease_ = value; }
    const BusProbeClass& deviceClassInfo() const { return deviceClassInfo_; }
    void setDeviceClassInfo(BusProbeClass value) { deviceClassInfo_ = std::move(value); }
    const BusProbeClass& lastInterfaceClassInfo() const { return lastInterfaceClassInfo_; }
    void setLastInterfaceClassInfo(BusProbeClass value) {
        lastInterfaceClassInfo_ = std::move(value);
    }
    std::int32_t currentInterfaceNumber() const { return currentInterfaceNumber_; }
    void setCurrentInterfaceNumber(std::int32_t value) { currentInterfaceNumber_ = value; }
    std::uint32_t portInfo() const { return portInfo_; }
    void setPortInfo(std::uint32_t value) { portInfo_ = value; }

    // Every node below the root whose name equals key (ignoring case), pre-order, as
    // "name   value" concatenated, then "\n" ("\n" alone when nothing matches).
    std::string descriptionForName(const std::string& key) const;
    // "name line   description\n" followed by the indented dump of the tree.
    std::string description() const;
    Json dictionaryVersionOfMe() const;

    // Identity is the location ID; nothing else is compared. A null pointer is never equal.
    bool isEqual(const BusProbeDevice* other) const;
    bool isEqualToBusProbeDevice(const BusProbeDevice& other) const;
    bool operator==(const BusProbeDevice& other) const { return isEqualToBusProbeDevice(other); }

private:
    OutlineViewNode rootNode_;
    std::uint8_t speed_ = 255;
    std::uint16_t address_ = 0xFFFF;
    std::uint32_t locationID_ = 0xFFFFFFFF;
    std::uint32_t vendorID_ = 0xFFFFFFFF;
    std::uint32_t productID_ = 0xFFFFFFFF;
    std::uint16_t usbRelease_ = 0;
    BusProbeClass deviceClassInfo_;
    BusProbeClass lastInterfaceClassInfo_;
    std::int32_t currentInterfaceNumber_ = -1;
    std::uint32_t portInfo_ = 0xFFFFFFFF;
};

} // namespace moorline
