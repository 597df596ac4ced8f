#pragma once

#include "common/Json.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace moorline {

class MLBusDevice;
class MLVarnholtDockStation;

// One event-log record. Stored in the log file as a dictionary of strings with a "PK" number,
// sent to the log host as one-line JSON. The computer and user names are not stored: they are
// computed whenever a form of the record is made.
class MLLogItem {
public:
    MLLogItem() = default;

    // Factories for the events of a docking session. The overloads without a station use the
    // shared recorder's current one.
    static MLLogItem itemWithBusDevice(const MLBusDevice& device, int connected,
                                       const std::string& timeStamp);
    static MLLogItem itemWithBusDevice(const MLBusDevice& device, int connected,
                                       const std::string& timeStamp,
                                       const MLVarnholtDockStation* dock);
    // displayInformation: the information dictionary of a display, or null for a peripheral
    // that is not a display (the record then keeps its defaults).
    static MLLogItem itemWithPeripheral(const Json* displayInformation, int connected,
                                        const std::string& timeStamp);
    static MLLogItem itemWithVarnholtDockBeforeCopy(const MLVarnholtDockStation& dock,
                                                    const std::string& timeStamp);
    static MLLogItem itemWithVarnholtDockAfterCopy(const MLVarnholtDockStation& dock,
                                                   const std::string& timeStamp);
    // None while no dock is recognised.
    static std::optional<MLLogItem> itemsForOSVersionTimeStamp(const std::string& timeStamp);
    static std::optional<MLLogItem> itemsForOSVersionTimeStamp(const std::string& timeStamp,
                                                               const MLVarnholtDockStation* dock);

    // Reads a dictionary as stored in the log file; wrong or missing values keep defaults.
    static MLLogItem initWithDictionaty(const Json& dictionary);

    // The "Type" text of a USB interface class; none for classes that get no type.
    static std::optional<std::string> typeString(std::uint8_t classNumber);
    // The connector name of a display signal type; "" for unknown types.
    static std::string portString(std::int32_t signalType);
    // The "PK" number of a stored element: a number or the leading integer of a text; 0
    // otherwise (also for an element that is not a dictionary).
    static std::int64_t pkOfDictionary(const Json& element);

    static std::string computerNameOfHost();
    static std::string userNameOfConsole();
    std::string computerName() const { return computerNameOfHost(); }
    std::string userName() const { return userNameOfConsole(); }

    Json exportToDictionary(bool withPK) const;
    Json exportToDictionary() const { return exportToDictionary(true); }
    Json exportToDictionaryWithoutPK() const { return exportToDictionary(false); }
    std::optional<std::string> exportToJsonString() const;
    // The same text with further fields added to the dictionary (the upload adds the record's
    // identity).
    std::optional<std::string>
    exportToJsonString(const std::map<std::string, std::string>& extraFields) const;
    std::string exportToString() const;
    std::string description() const;

    std::uint32_t vid() const { return vid_; }
    void setVid(std::uint32_t v) { vid_ = v; }
    std::uint32_t pid() const { return pid_; }
    void setPid(std::uint32_t v) { pid_ = v; }
    std::int64_t pk() const { return pk_; }
    void setPk(std::int64_t v) { pk_ = v; }
    const std::string& uniqueDockName() const { return uniqueDockName_; }
    void setUniqueDockName(std::string v) { uniqueDockName_ = std::move(v); }
    int connected() const { return connected_; }
    void setConnected(int v) { connected_ = v; }
    const std::string& type() const { return type_; }
    void setType(std::string v) { type_ = std::move(v); }
    const std::string& deviceType() const { return deviceType_; }
    void setDeviceType(std::string v) { deviceType_ = std::move(v); }
    const std::string& descriptionNetwork() const { return descriptionNetwork_; }
    void setDescriptionNetwork(std::string v) { descriptionNetwork_ = std::move(v); }
    const std::string& deviceInfo() const { return deviceInfo_; }
    void setDeviceInfo(std::string v) { deviceInfo_ = std::move(v); }
    const std::string& port() const { return port_; }
    void setPort(std::string v) { port_ = std::move(v); }
    const std::string& distinctID() const { return distinctID_; }
    void setDistinctID(std::string v) { distinctID_ = std::move(v); }
    const std::string& manufacturer() const { return manufacturer_; }
    void setManufacturer(std::string v) { manufacturer_ = std::move(v); }
    const std::string& timeStamp() const { return timeStamp_; }
    void setTimeStamp(std::string v) { timeStamp_ = std::move(v); }

    std::string connectedString() const;
    std::string vidString() const;
    std::string pidString() const;

    // Same event content: the number, the dock name, the connection direction and the time
    // take no part, so a connect and a disconnect record of one device are equal.
    bool isEqualToItem(const MLLogItem* other) const;
    bool operator==(const MLLogItem& other) const { return isEqualToItem(&other); }

private:
    static MLLogItem dockMacItem(const MLVarnholtDockStation& dock, const char* type,
                                 const std::string& mac, const std::string& timeStamp);

    std::uint32_t vid_ = 0;
    std::uint32_t pid_ = 0;
    std::int64_t pk_ = 0;
    std::string uniqueDockName_;
    int connected_ = -1;
    std::string type_;
    std::string deviceType_;
    std::string descriptionNetwork_;
    std::string deviceInfo_;
    std::string port_;
    std::string distinctID_;
    std::string manufacturer_;
    std::string timeStamp_;
};

} // namespace moorline
