#pragma once

#include <cstdint>
#include <string>

namespace moorline {

class MLInstallPaths;
class Workspace;

// The installation step of a downloaded suite package: a ".deb" is handed to the desktop's
// software installer (the workspace's open), which asks the user; a ".zip" is unpacked into a
// fresh private directory first and every ".deb" found in it, at any depth, is handed over.
class MLPackageLauncher {
public:
    static constexpr const char* kPackageSuffix = ".deb";
    // Far above any package of the suite.
    static constexpr std::uint64_t kMaxBytes = 2ull * 1024 * 1024 * 1024;
    static constexpr std::uint64_t kMaxEntries = 10000;

    MLPackageLauncher(Workspace& workspace, const MLInstallPaths& installPaths)
        : workspace_(workspace), installPaths_(installPaths) {}

    // Only for a path ending in ".zip"; error "unzip failed." when there is no file.
    bool unzipAndThenLaunchTheZipAtPath(const std::string& path, std::string* error);
    // Only for a path ending in ".deb".
    bool launchThePKGAtPath(const std::string& path, std::string* error);

private:
    Workspace& workspace_;
    const MLInstallPaths& installPaths_;
};

} // namespace moorline
