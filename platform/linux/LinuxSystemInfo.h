#pragma once

#include "platform/SystemInfo.h"

#include <optional>
#include <string>
#include <string_view>

namespace moorline {

// Host name: PRETTY_HOSTNAME of /etc/machine-info, else gethostname(2). Operating system:
// PRETTY_NAME of /etc/os-release (or /usr/lib/os-release), else NAME and VERSION_ID there,
// else the kernel's name and release. Files are looked up below root (tests use a temporary
// tree).
class LinuxSystemInfo : public SystemInfo {
public:
    explicit LinuxSystemInfo(std::string root = "/") : root_(std::move(root)) {}

    std::optional<std::string> hostName() const override;
    std::optional<std::string> operatingSystemName() const override;

    // The value of KEY in a file of KEY=VALUE lines in the shell-like form of os-release(5)
    // and machine-info(5): double or single quotes, backslash escapes inside double quotes,
    // '#' comment lines. None when the key is absent or its value is empty.
    static std::optional<std::string> valueForKey(std::string_view text, std::string_view key);

private:
    std::optional<std::string> fileValue(const char* relativePath, std::string_view key) const;

    std::string root_;
};

} // namespace moorline
