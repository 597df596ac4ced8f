#include "platform/linux/DbusPeer.h"

#include <sdbus-c++/sdbus-c++.h>

namespace moorline {

std::optional<std::uint32_t> DbusPeer::unixUser(sdbus::IProxy& bus, const std::string& uniqueName,
                                                std::string* error) {
    try {
        std::uint32_t uid = 0;
        bus.callMethod("GetConnectionUnixUser")
            .onInterface("org.freedesktop.DBus")
            .withArguments(uniqueName)
            .storeResultsTo(uid);
        return uid;
    } catch (const sdbus::Error& e) {
        if (error)
            *error = e.getMessage().empty() ? e.what() : e.getMessage();
        return std::nullopt;
    }
}

} // namespace moorline
