#pragma once

#include "monitor/peripherals/MLPeripheral.h"

namespace moorline {

// Keys of a display's information dictionary.
inline constexpr const char* kMLDisplayDeviceID = "kMLDisplayDeviceID";
inline constexpr const char* kMLDisplayVendorID = "kMLDisplayVendorID";
inline constexpr const char* kMLDisplayProductID = "kMLDisplayProductID";
inline constexpr const char* kMLDisplaySerialID = "kMLDisplaySerialID";
inline constexpr const char* kMLDisplayDeviceName = "kMLDisplayDeviceName";
inline constexpr const char* kMLDisplayPath = "kMLDisplayPath";
inline constexpr const char* kMLDisplayPort = "kMLDisplayPort";
inline constexpr const char* kMLDisplayManufacturer = "kMLDisplayManufacturer";

// A display connection; two displays are the same while their connection identity is.
class MLDisplay : public MLPeripheral {
public:
    MLDisplay(Json infoDict, std::uint64_t type);

    std::uint32_t service() const { return service_; }
    std::string deviceTypeName() const override { return "Display"; }
    std::string deviceDisplayName() const override;
    bool isEqualToPeripheral(const MLPeripheral* other) const override;

private:
    std::uint32_t service_;
};

} // namespace moorline
