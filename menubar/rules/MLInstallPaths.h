#pragma once

#include <optional>
#include <string>

namespace moorline {

class MLPaths;

// Where a downloaded suite package that arrives as a zip archive is unpacked: a new directory
// for each archive, created private (mkdtemp) in the temporary directory of the install root,
// so no other user can prepare it or read along. It stays after the installation, as the
// desktop's installer may still read the package.
class MLInstallPaths {
public:
    explicit MLInstallPaths(const MLPaths& paths) : paths_(paths) {}

    std::string tmpDirectory() const;
    // A fresh private directory, or none with the reason in error.
    std::optional<std::string> makeUnzipDirectory(std::string* error) const;

private:
    const MLPaths& paths_;
};

} // namespace moorline
