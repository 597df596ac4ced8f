#pragma once

#include <optional>
#include <string>

namespace moorline {

// Read-only resources that ship with the programs (string table, artwork): share/moorline/
// beside the directory of the running executable, so build/bin/ finds build/share/moorline/
// and PREFIX/bin/ finds PREFIX/share/moorline/ (test executables in build/tests/ too).
class BundleResources {
public:
    // The resource's path when it exists there.
    static std::optional<std::string> pathForResource(const std::string& name);
    // The directory the resources are looked up in.
    static std::optional<std::string> resourceDirectory();
};

} // namespace moorline
