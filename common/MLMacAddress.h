#pragma once

#include <optional>
#include <string>

namespace moorline {

// A MAC address held as the text it was made from (possibly none), with its normalised forms.
class MLMacAddress {
public:
    MLMacAddress() = default;
    explicit MLMacAddress(std::optional<std::string> raw) : raw_(std::move(raw)) {}

    const std::optional<std::string>& raw() const { return raw_; }
    void setRaw(std::optional<std::string> raw) { raw_ = std::move(raw); }

    // Upper-case hex digits only; none when raw is none.
    std::optional<std::string> sanitized() const;
    std::string commaFormat() const;  // AC:DE:48:00:11:22
    std::string dashedFormat() const; // AC-DE-48-00-11-22
    std::string formatWith(const std::string& separator) const;
    bool isValid() const;
    // Sanitized forms equal; an address without text equals nothing.
    bool isEqualToMacAddress(const MLMacAddress* other) const;
    bool operator==(const MLMacAddress& other) const { return isEqualToMacAddress(&other); }
    std::string description() const { return commaFormat(); }

private:
    std::optional<std::string> raw_;
};

} // namespace moorline
