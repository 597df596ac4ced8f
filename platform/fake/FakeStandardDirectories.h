#pragma once

#include "platform/linux/LinuxStandardDirectories.h"

#include <string>

namespace moorline {

// The layout under a given (temporary) root with the prefix /usr and the user's data directory
// at <root>/home/user/.local/share; nothing comes from the environment.
class FakeStandardDirectories : public LinuxStandardDirectories {
public:
    explicit FakeStandardDirectories(const std::string& root)
        : LinuxStandardDirectories(root, "/home/user/.local/share", "/usr") {}
};

} // namespace moorline
