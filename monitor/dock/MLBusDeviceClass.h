#pragma once

#include "monitor/dock/MLBusClass.h"

namespace moorline {

// The class triple of a device descriptor, named from the device-level class table.
class MLBusDeviceClass : public MLBusClass {
public:
    MLBusDeviceClass() { updateNames(); }
    MLBusDeviceClass(std::uint8_t classNumber, std::uint8_t subclassNumber,
                     std::uint8_t protocolNumber)
        : MLBusClass(classNumber, subclassNumber, protocolNumber) {
        updateNames();
    }
    void updateNames() override;
};

} // namespace moorline
