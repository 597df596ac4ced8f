#pragma once

#include <optional>
#include <string>

namespace moorline {

class SystemInfo;

// Names the running operating system for the operating-system event record.
class OperatingSystem {
public:
    // The running system's name and version as the system states it (os-release PRETTY_NAME
    // on Linux); "" when unknown.
    static std::string operatingSystemString(const SystemInfo& info);

    // The naming scheme of versioned releases: prefix, "major.minor.patch" and, when there is
    // one, the codename, joined by single spaces.
    static std::string operatingSystemString(long major, long minor, long patch);
    static std::string getOSPrefix(long major, long minor);
    static std::optional<std::string> getOSCodename(long major, long minor);
};

} // namespace moorline
