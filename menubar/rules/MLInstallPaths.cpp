#include "menubar/rules/MLInstallPaths.h"

#include "common/MLPaths.h"

#include <cerrno>
#include <cstring>
#include <stdlib.h>

namespace moorline {

std::string MLInstallPaths::tmpDirectory() const {
    return paths_.resolve("/tmp");
}

std::optional<std::string> MLInstallPaths::makeUnzipDirectory(std::string* error) const {
    std::string directory = tmpDirectory() + "/moorline-install-XXXXXX";
    if (!::mkdtemp(directory.data())) {
        if (error)
            *error = tmpDirectory() + ": " + std::strerror(errno);
        return std::nullopt;
    }
    return directory;
}

} // namespace moorline
