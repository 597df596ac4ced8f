#include "common/BundleResources.h"

#include <filesystem>

namespace moorline {

std::optional<std::string> BundleResources::resourceDirectory() {
    std::error_code error;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return std::nullopt;
    return (executable.parent_path().parent_path() / "share" / "moorline").string();
}

std::optional<std::string> BundleResources::pathForResource(const std::string& name) {
    const auto directory = resourceDirectory();
    if (!directory || name.empty())
        return std::nullopt;
    const std::string path = *directory + "/" + name;
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return std::nullopt;
    return path;
}

} // namespace moorline
