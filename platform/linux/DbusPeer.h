#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace sdbus {
class IProxy;
} // namespace sdbus

namespace moorline {

// Who is behind another connection on the bus, as the bus itself tells it: a signal or a
// method call names its sender's unique connection name, not its user.
class DbusPeer {
public:
    // The Unix user id of the connection with the unique name (":1.42"), asked through a proxy
    // of org.freedesktop.DBus on the asking connection. None, with the reason, when the bus
    // cannot tell, for one because that connection has already closed.
    static std::optional<std::uint32_t> unixUser(sdbus::IProxy& bus, const std::string& uniqueName,
                                                 std::string* error = nullptr);
};

} // namespace moorline
