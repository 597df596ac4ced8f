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
//
// Anyone on the machine may post. Requests that change what the suite does (the exit request)
// are observed with addAdministratorObserver: its handler sees only the posts of root and of
// members of the group "moorline"; a post by anyone else is dropped with one warning line
// naming the poster's user id, and so is a post whose poster cannot be told.
class DistributedNotificationCenter {
public:
    using Token = std::uint64_t;
    using Handler = std::function<void(const Notification&)>;

    virtual ~DistributedNotificationCenter() = default;
    virtual void post(const std::string& name, const std::optional<std::string>& object = {},
                      const UserInfo& userInfo = {}) = 0;
    virtual Token addObserver(const std::string& name, Handler handler) = 0;
    virtual Token addAdministratorObserver(const std::string& name, Handler handler) = 0;
    virtual void removeObserver(Token token) = 0;
};

} // namespace moorline
