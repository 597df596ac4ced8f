/*
 * Holds a class triple and its display names: each number setter calls the virtual updateNames(),
 * through which a subclass hands new names back to setNames().
 */
#include "monitor/dock/MLBusClass.h"

namespace moorline {

// updateNames() is not called here, since a virtual call in a base constructor would reach the
// empty base version; the subclasses call it in their own constructors.
MLBusClass::MLBusClass(std::uint8_t classNumber, std::uint8_t subclassNumber,
                       std::uint8_t protocolNumber)
    : classNumber_(classNumber), subclassNumber_(subclassNumber), protocolNumber_(protocolNumber) {}

void MLBusClass::setClassNumber(std::uint8_t value) {
    classNumber_ = value;
    updateNames();
}

void MLBusClass::setSubclassNumber(std::uint8_t value) {
    subclassNumber_ = value;
    updateNames();
}

void MLBusClass::setProtocolNumber(std::uint8_t value) {
    protocolNumber_ = value;
    updateNames();
}

bool MLBusClass::isEqualToClass(const MLBusClass* other) const {
    return other && other->classNumber_ == classNumber_ &&
           other->subclassNumber_ == subclassNumber_ && other->protocolNumber_ == protocolNumber_;
}

void MLBusClass::setNames(std::string className, std::string subclassName,
                          std::string protocolName) {
    className_ = std::move(className);
    subclassName_ = std::move(subclassName);
    protocolName_ = std::move(protocolName);
}

} // namespace moorline
