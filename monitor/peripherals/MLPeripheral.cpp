#include "monitor/peripherals/MLPeripheral.h"

#include "monitor/peripherals/MLDisplay.h"

namespace moorline {

std::shared_ptr<MLPeripheral> MLPeripheral::peripheralWithInfoDict(const Json& infoDict,
                                                                   std::uint64_t type) {
    if (type == kTypeDisplay)
        return std::make_shared<MLDisplay>(infoDict, type);
    return std::make_shared<MLPeripheral>(infoDict, type);
}

namespace {

std::uint32_t unsignedValue(const Json& dict, const char* key) {
    if (!dict.is_object())
        return 0;
    const auto it = dict.find(key);
    if (it == dict.end() || !it->is_number_integer())
        return 0;
    return static_cast<std::uint32_t>(it->get<std::int64_t>());
}

} // namespace

MLDisplay::MLDisplay(Json infoDict, std::uint64_t type)
    : MLPeripheral(std::move(infoDict), type),
      service_(unsignedValue(this->infoDict(), kMLDisplayDeviceID)) {}

std::string MLDisplay::deviceDisplayName() const {
    const Json& dict = infoDict();
    if (!dict.is_object())
        return "";
    const auto it = dict.find(kMLDisplayDeviceName);
    return it != dict.end() && it->is_string() ? it->get<std::string>() : "";
}

bool MLDisplay::isEqualToPeripheral(const MLPeripheral* other) const {
    const auto* display = dynamic_cast<const MLDisplay*>(other);
    return display && display->deviceType() == deviceType() && display->service_ == service_;
}

} // namespace moorline
