#pragma once

#include "common/Json.h"

#include <cstdint>
#include <memory>
#include <string>

namespace moorline {

// Something attached behind the dock that the peripheral detector tracks, made from an
// information dictionary. Displays (type 1) are the only kind tracked.
class MLPeripheral {
public:
    static constexpr std::uint64_t kTypeDisplay = 1;

    MLPeripheral(Json infoDict, std::uint64_t type)
        : infoDict_(std::move(infoDict)), deviceType_(type) {}
    virtual ~MLPeripheral() = default;

    // An MLDisplay for type 1, a plain peripheral for any other type.
    static std::shared_ptr<MLPeripheral> peripheralWithInfoDict(const Json& infoDict,
                                                                std::uint64_t type);

    const Json& infoDict() const { return infoDict_; }
    std::uint64_t deviceType() const { return deviceType_; }
    virtual std::string deviceTypeName() const { return ""; }
    virtual std::string deviceDisplayName() const { return ""; }
    std::string description() const { return "[" + deviceTypeName() + "] " + deviceDisplayName(); }

    virtual bool isEqualToPeripheral(const MLPeripheral* other) const {
        return other && other->deviceType_ == deviceType_;
    }
    // Symmetric: both sides must accept each other.
    bool isEqual(const MLPeripheral& other) const {
        return this == &other || (isEqualToPeripheral(&other) && other.isEqualToPeripheral(this));
    }

private:
    Json infoDict_;
    std::uint64_t deviceType_;
};

} // namespace moorline
