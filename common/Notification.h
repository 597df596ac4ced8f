#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>

namespace moorline {

// The object a notification carries: none, a string (cross-program posts), or the random
// number of a monitor tick.
using NotificationObject = std::variant<std::monostate, std::string, std::uint32_t>;
using UserInfo = std::map<std::string, bool>;

struct Notification {
    std::string name;
    NotificationObject object;
    UserInfo userInfo;

    bool hasStringObject(const std::string& text) const {
        const auto* s = std::get_if<std::string>(&object);
        return s && *s == text;
    }
    bool operator==(const Notification&) const = default;
};

} // namespace moorline
