#include "common/MLMacAddress.h"

#include <cctype>

namespace moorline {

std::optional<std::string> MLMacAddress::sanitized() const {
    if (!raw_)
        return std::nullopt;
    std::string result;
    for (const char c : *raw_) {
        const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if ((upper >= '0' && upper <= '9') || (upper >= 'A' && upper <= 'F'))
            result.push_back(upper);
    }
    return result;
}

std::string MLMacAddress::formatWith(const std::string& separator) const {
    const auto digits = sanitized();
    if (!digits)
        return {};
    std::string result;
    for (size_t i = 0; i < digits->size(); ++i) {
        if (i > 0 && i % 2 == 0)
            result += separator;
        result.push_back((*digits)[i]);
    }
    return result;
}

std::string MLMacAddress::commaFormat() const {
    return formatWith(":");
}

std::string MLMacAddress::dashedFormat() const {
    return formatWith("-");
}

bool MLMacAddress::isValid() const {
    const auto digits = sanitized();
    return digits && digits->size() == 12;
}

bool MLMacAddress::isEqualToMacAddress(const MLMacAddress* other) const {
    if (!other || !raw_ || !other->raw_)
        return false;
    return sanitized() == other->sanitized();
}

} // namespace moorline
