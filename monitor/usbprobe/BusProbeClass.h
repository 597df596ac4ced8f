#pragma once

#include "common/Json.h"

#include <cstdint>
#include <string>

namespace moorline {

// A USB class/subclass/protocol triple with display names.
class BusProbeClass {
public:
    BusProbeClass() = default;
    // Numbers only; the names keep their initial values.
    static BusProbeClass withClass(std::uint8_t classNum, std::uint8_t subclassNum,
                                   std::uint8_t protocolNum);

    std::uint8_t classNum() const { return classNum_; }
    std::uint8_t subclassNum() const { return subclassNum_; }
    std::uint8_t protocolNum() const { return protocolNum_; }
    const std::string& className() const { return className_; }
    const std::string& subclassName() const { return subclassName_; }
    const std::string& protocolName() const { return protocolName_; }
    void setClassNum(std::uint8_t value) { classNum_ = value; }
    void setSubclassNum(std::uint8_t value) { subclassNum_ = value; }
    void setProtocolNum(std::uint8_t value) { protocolNum_ = value; }
    void setClassName(std::string value) { className_ = std::move(value); }
    void setSubclassName(std::string value) { subclassName_ = std::move(value); }
    void setProtocolName(std::string value) { protocolName_ = std::move(value); }

    // "%d" when the name is empty, else "%d   (name)".
    std::string classDescription() const;
    std::string subclassDescription() const;
    std::string protocolDescription() const;

    // The class name, or "class/subclass" when the subclass name is set and differs.
    std::string classText() const;

    Json dictionaryVersionOfMe() const;

private:
    std::uint8_t classNum_ = 255;
    std::uint8_t subclassNum_ = 255;
    std::uint8_t protocolNum_ = 0;
    std::string className_ = "unknown";
    std::string subclassName_ = "unknown";
    std::string protocolName_;
};

} // namespace moorline
