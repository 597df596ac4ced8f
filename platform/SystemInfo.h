#pragma once

#include <optional>
#include <string>

namespace moorline {

// Facts about the running machine that event records carry: its name for people and the
// name of its operating system.
class SystemInfo {
public:
    virtual ~SystemInfo() = default;
    // The host's name for people; none when the system has none.
    virtual std::optional<std::string> hostName() const = 0;
    // The operating system with its version, e.g. "Debian GNU/Linux 12 (bookworm)"; none
    // when unknown.
    virtual std::optional<std::string> operatingSystemName() const = 0;
};

} // namespace moorline
