#include "monitor/eventlog/MLLogItem.h"

#include "common/Interface.h"
#include "common/RVLog.h"
#include "common/TextNumbers.h"
#include "common/Utf8Text.h"
#include "monitor/dock/MLBusDevice.h"
#include "monitor/dock/MLVarnholtDockStation.h"
#include "monitor/eventlog/MLLogContext.h"
#include "monitor/eventlog/MLLogRecorder.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <limits>

namespace moorline {

namespace {

const Json* member(const Json& dictionary, const char* key) {
    if (!dictionary.is_object())
        return nullptr;
    const auto it = dictionary.find(key);
    return it == dictionary.end() ? nullptr : &*it;
}

std::optional<std::string> stringMember(const Json& dictionary, const char* key) {
    const Json* value = member(dictionary, key);
    if (value && value->is_string())
        return value->get<std::string>();
    return std::nullopt;
}

// The integer value of a JSON number or boolean, saturated to 64 bits; none for other types.
std::optional<std::int64_t> numberValue(const Json& value) {
    if (value.is_boolean())
        return value.get<bool>() ? 1 : 0;
    if (value.is_number_unsigned()) {
        const auto v = value.get<std::uint64_t>();
        return v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                   ? std::numeric_limits<std::int64_t>::max()
                   : static_cast<std::int64_t>(v);
    }
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    if (value.is_number_float()) {
        const double v = value.get<double>();
        if (std::isnan(v))
            return 0;
        if (v >= 9.2e18)
            return std::numeric_limits<std::int64_t>::max();
        if (v <= -9.2e18)
            return std::numeric_limits<std::int64_t>::min();
        return static_cast<std::int64_t>(v);
    }
    return std::nullopt;
}

// A display value that the record keeps as text: a string as it is, a number in decimal.
std::string displayText(const Json* value) {
    if (!value)
        return "";
    if (value->is_string())
        return value->get<std::string>();
    if (const auto number = numberValue(*value))
        return std::to_string(*number);
    return "";
}

std::uint32_t displayNumber(const Json* value) {
    const auto number = value ? numberValue(*value) : std::nullopt;
    return number ? static_cast<std::uint32_t>(*number) : 0;
}

std::string hex4(std::uint32_t value) {
    if (value == 0)
        return "";
    char text[16];
    std::snprintf(text, sizeof text, "0x%04x", value);
    return text;
}

std::string dockName(const MLVarnholtDockStation* dock) {
    return dock ? dock->uniqueDockStation().value_or("") : "";
}

} // namespace

MLLogItem MLLogItem::itemWithBusDevice(const MLBusDevice& device, int connected,
                                       const std::string& timeStamp) {
    const auto dock = MLLogRecorder::sharedInstance().dockStation();
    return itemWithBusDevice(device, connected, timeStamp, dock.get());
}

MLLogItem MLLogItem::itemWithBusDevice(const MLBusDevice& device, int connected,
                                       const std::string& timeStamp,
                                       const MLVarnholtDockStation* dock) {
    MLLogItem item;
    item.uniqueDockName_ = dockName(dock);
    item.timeStamp_ = timeStamp;
    item.port_ = "USB";
    item.connected_ = connected;
    item.vid_ = device.vendor();
    item.pid_ = device.product();
    item.type_ = typeString(device.interfaceClass().classNumber()).value_or("");
    item.deviceType_ = device.interfaceClass().className().value_or("");
    item.distinctID_ = device.serialNumber().value_or("");
    item.descriptionNetwork_ = device.productName().value_or("");
    item.manufacturer_ = device.manufacturer().value_or("");
    return item;
}

MLLogItem MLLogItem::itemWithPeripheral(const Json* displayInformation, int connected,
                                        const std::string& timeStamp) {
    MLLogItem item;
    if (!displayInformation)
        return item;
    const Json& info = *displayInformation;
    item.connected_ = connected;
    item.timeStamp_ = timeStamp;
    item.deviceInfo_ = stringMember(info, "kMLDisplayDeviceName").value_or("");
    item.vid_ = displayNumber(member(info, "kMLDisplayVendorID"));
    item.pid_ = displayNumber(member(info, "kMLDisplayProductID"));
    item.distinctID_ = displayText(member(info, "kMLDisplaySerialID"));
    item.type_ = "Monitor";
    const auto signal =
        numberValue(member(info, "kMLDisplayPort") ? *member(info, "kMLDisplayPort") : Json());
    item.port_ = portString(static_cast<std::int32_t>(signal.value_or(0)));
    item.manufacturer_ = displayText(member(info, "kMLDisplayManufacturer"));
    return item;
}

MLLogItem MLLogItem::dockMacItem(const MLVarnholtDockStation& dock, const char* type,
                                 const std::string& mac, const std::string& timeStamp) {
    MLLogItem item;
    item.uniqueDockName_ = dockName(&dock);
    item.type_ = type;
    item.descriptionNetwork_ = mac;
    item.timeStamp_ = timeStamp;
    return item;
}

MLLogItem MLLogItem::itemWithVarnholtDockBeforeCopy(const MLVarnholtDockStation& dock,
                                                    const std::string& timeStamp) {
    const auto& interface = dock.interface();
    return dockMacItem(dock, "Dock MAC address (original)",
                       interface ? interface->hardMac().dashedFormat() : "", timeStamp);
}

MLLogItem MLLogItem::itemWithVarnholtDockAfterCopy(const MLVarnholtDockStation& dock,
                                                   const std::string& timeStamp) {
    const auto& interface = dock.interface();
    return dockMacItem(dock, "Dock MAC address (cloned)",
                       interface ? interface->softMac().dashedFormat() : "", timeStamp);
}

std::optional<MLLogItem> MLLogItem::itemsForOSVersionTimeStamp(const std::string& timeStamp) {
    const auto dock = MLLogRecorder::sharedInstance().dockStation();
    return itemsForOSVersionTimeStamp(timeStamp, dock.get());
}

std::optional<MLLogItem> MLLogItem::itemsForOSVersionTimeStamp(const std::string& timeStamp,
                                                               const MLVarnholtDockStation* dock) {
    if (!dock)
        return std::nullopt;
    MLLogItem item;
    item.type_ = "OS";
    item.timeStamp_ = timeStamp;
    item.uniqueDockName_ = dockName(dock);
    item.descriptionNetwork_ = MLLogContext::sharedInstance().operatingSystemString();
    return item;
}

MLLogItem MLLogItem::initWithDictionaty(const Json& dictionary) {
    MLLogItem item;
    if (!dictionary.is_object())
        return item;
    item.pk_ = pkOfDictionary(dictionary);
    const std::pair<const char*, std::string MLLogItem::*> strings[] = {
        {"Unique_Dock_Name", &MLLogItem::uniqueDockName_},
        {"Type", &MLLogItem::type_},
        {"Device_Type", &MLLogItem::deviceType_},
        {"Description", &MLLogItem::descriptionNetwork_},
        {"Device_Info", &MLLogItem::deviceInfo_},
        {"Port", &MLLogItem::port_},
        {"Distinct_ID", &MLLogItem::distinctID_},
        {"Manufacturer", &MLLogItem::manufacturer_},
        {"Time_Stamp", &MLLogItem::timeStamp_},
    };
    for (const auto& [key, field] : strings) {
        if (auto value = stringMember(dictionary, key))
            item.*field = std::move(*value);
    }
    if (const Json* connected = member(dictionary, "Connected")) {
        std::optional<std::int64_t> value;
        if (connected->is_string() && !connected->get_ref<const std::string&>().empty())
            value = leadingInteger(connected->get_ref<const std::string&>());
        else
            value = numberValue(*connected);
        if (value && (*value == 0 || *value == 1))
            item.connected_ = static_cast<int>(*value);
    }
    for (const auto& [key, field] :
         {std::pair{"VID", &MLLogItem::vid_}, std::pair{"PID", &MLLogItem::pid_}}) {
        const Json* value = member(dictionary, key);
        if (value && value->is_string())
            item.*field = hexAfterPrefix(value->get_ref<const std::string&>());
    }
    return item;
}

std::optional<std::string> MLLogItem::typeString(std::uint8_t classNumber) {
    switch (classNumber) {
    case 1:
    case 3:
    case 5:
    case 6:
    case 7:
    case 10:
    case 11:
    case 13:
    case 14:
    case 15:
    case 0xDC:
    case 0xE0:
    case 0xFE:
    case 0xFF:
        return "Device (non-storage)";
    case 8:
        return "Storage";
    case 2:
        return "Adapter (Wifi communication)";
    default:
        return std::nullopt;
    }
}

std::string MLLogItem::portString(std::int32_t signalType) {
    switch (signalType) {
    case 1:
        return "VGA";
    case 2:
        return "DVI";
    case 8:
        return "HDMI";
    case 16:
        return "Display Port";
    default:
        return "";
    }
}

std::int64_t MLLogItem::pkOfDictionary(const Json& element) {
    const Json* value = member(element, "PK");
    if (!value)
        return 0;
    if (value->is_string())
        return leadingInteger(value->get_ref<const std::string&>());
    return numberValue(*value).value_or(0);
}

std::string MLLogItem::computerNameOfHost() {
    return MLLogContext::sharedInstance().computerName();
}

std::string MLLogItem::userNameOfConsole() {
    return MLLogContext::sharedInstance().userName();
}

std::string MLLogItem::connectedString() const {
    return connected_ == -1 ? "" : std::to_string(connected_);
}

std::string MLLogItem::vidString() const {
    return hex4(vid_);
}
std::string MLLogItem::pidString() const {
    return hex4(pid_);
}

Json MLLogItem::exportToDictionary(bool withPK) const {
    Json dictionary = Json::object();
    // Texts from devices and displays may carry bytes that are not UTF-8; the JSON forms must
    // always be writable, so such bytes become U+FFFD.
    auto put = [&](const char* key, const std::string& value) {
        if (!value.empty())
            dictionary[key] = Utf8Text::valid(value);
    };
    if (withPK)
        put("PK", std::to_string(pk_));
    put("Computer_Name", computerName());
    put("User_Name", userName());
    put("Unique_Dock_Name", uniqueDockName_);
    put("Connected", connectedString());
    put("Type", type_);
    put("Device_Type", deviceType_);
    put("Description", descriptionNetwork_);
    put("Device_Info", deviceInfo_);
    put("Port", port_);
    put("VID", vidString());
    put("PID", pidString());
    put("Distinct_ID", distinctID_);
    put("Manufacturer", manufacturer_);
    put("Time_Stamp", timeStamp_);
    return dictionary;
}

std::optional<std::string> MLLogItem::exportToJsonString() const {
    return exportToJsonString({});
}

std::optional<std::string>
MLLogItem::exportToJsonString(const std::map<std::string, std::string>& extraFields) const {
    Json dictionary = exportToDictionaryWithoutPK();
    for (const auto& [key, value] : extraFields)
        dictionary[key] = Utf8Text::valid(value);
    std::string text;
    try {
        text = dictionary.dump(2);
    } catch (const Json::exception& e) {
        RVLogTagWarn(kRVLogTagMonitor, "NSJSONSerialization fail: %s", e.what());
        return std::nullopt;
    }
    std::erase(text, '\n');
    return text;
}

std::string MLLogItem::exportToString() const {
    const std::string fields[] = {computerName(),      userName(),  uniqueDockName_,
                                  connectedString(),   type_,       deviceType_,
                                  descriptionNetwork_, deviceInfo_, port_,
                                  vidString(),         pidString(), distinctID_,
                                  manufacturer_,       timeStamp_};
    std::string text;
    for (const auto& field : fields) {
        if (&field != &fields[0])
            text += "||";
        text += field;
    }
    return text;
}

std::string MLLogItem::description() const {
    return exportToDictionary().dump(2);
}

bool MLLogItem::isEqualToItem(const MLLogItem* other) const {
    if (!other)
        return false;
    if (other == this)
        return true;
    // The computer and user names are computed for every record alike at the moment of asking,
    // so they cannot tell two records apart and are not looked up here.
    return type_ == other->type_ && deviceType_ == other->deviceType_ &&
           descriptionNetwork_ == other->descriptionNetwork_ && deviceInfo_ == other->deviceInfo_ &&
           port_ == other->port_ && vid_ == other->vid_ && pid_ == other->pid_ &&
           manufacturer_ == other->manufacturer_ && distinctID_ == other->distinctID_;
}

} // namespace moorline
