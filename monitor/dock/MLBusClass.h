#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace moorline {

// A USB class triple with display names. The names are recomputed by updateNames() whenever a
// number changes; this base leaves them unset, the subclasses fill them from their tables.
class MLBusClass {
public:
    MLBusClass() = default;
    MLBusClass(std::uint8_t classNumber, std::uint8_t subclassNumber, std::uint8_t protocolNumber);
    virtual ~MLBusClass() = default;
    MLBusClass(const MLBusClass&) = default;
    MLBusClass& operator=(const MLBusClass&) = default;

    std::uint8_t classNumber() const { return classNumber_; }
    std::uint8_t subclassNumber() const { return subclassNumber_; }
    std::uint8_t protocolNumber() const { return protocolNumber_; }
    void setClassNumber(std::uint8_t value);
    void setSubclassNumber(std::uint8_t value);
    void setProtocolNumber(std::uint8_t value);

    const std::optional<std::string>& className() const { return className_; }
    const std::optional<std::string>& subclassName() const { return subclassName_; }
    const std::optional<std::string>& protocolName() const { return protocolName_; }

    virtual void updateNames() {}

    // The three numbers decide; names follow from them.
    bool isEqualToClass(const MLBusClass* other) const;
    bool operator==(const MLBusClass& other) const { return isEqualToClass(&other); }

protected:
    void setNames(std::string className, std::string subclassName, std::string protocolName);

private:
    std::uint8_t classNumber_ = 0;
    std::uint8_t subclassNumber_ = 0;
    std::uint8_t protocolNumber_ = 0;
    std::optional<std::string> className_;
    std::optional<std::string> subclassName_;
    std::optional<std::string> protocolName_;
};

} // namespace moorline
