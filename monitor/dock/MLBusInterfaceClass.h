#pragma once

#include "monitor/dock/MLBusClass.h"

namespace moorline {

// The class triple of an interface descriptor, named from the interface-level class table.
class MLBusInterfaceClass : public MLBusClass {
public:
    MLBusInterfaceClass() { updateNames(); }
    MLBusInterfaceClass(std::uint8_t classNumber, std::uint8_t subclassNumber,
                        std::uint8_t protocolNumber)
        : MLBusClass(classNumber, subclassNumber, protocolNumber) {
        updateNames();
    }
    void updateNames() override;
};

} // namespace moorline
