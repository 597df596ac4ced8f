#pragma once

#include "common/Notification.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace moorline {

// Named notifications between programs. Every observer of a name in every process (its own
// included) receives every post of that name. Posts carry no object or a string object, and
// optionally a user info of booleans.
class DistributedNotificationCenter {
public:
    using Token = std::uint64_t;
    using Handler = std::function<void(const Notification&)>;

    virtual ~DistributedNotificationCenter() = default;
    virtual void post(const std::string& name, const std::optional<std::string>& object = {},
                      const UserInfo& userInfo = {}) = 0;
    virtual Token addObserver(const std::string& name, Handler handler) = 0;
    virtual void removeObserver(Token token) = 0;
};

} // namespace moorline
