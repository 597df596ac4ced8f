#pragma once

#include "platform/linux/LinuxStandardDirectories.h"

#include <string>

namespace moorline {

// The layout under a given (temporary) root, with the user's home at <root>/home/user; nothing
// comes from the environment.
class FakeStandardDirectories : public LinuxStandardDirectories {
public:
    explicit FakeStandardDirectories(const std::string& root)
        : LinuxStandardDirectories(root, "/home/user") {}
};

} // namespace moorline
