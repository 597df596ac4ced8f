#pragma once

#include "platform/StandardDirectories.h"

#include <string>

namespace moorline {

// The layout of the suite under an install root: <root>/Applications, <root>/Library,
// <root>/Library/Application Support, and the running user's
// <home>/Library/Application Support, where the home is itself resolved under the root (so a
// test or simulator root holds everything; with the root "/" it is the real home).
class LinuxStandardDirectories : public StandardDirectories {
public:
    LinuxStandardDirectories(std::string root, std::string home);

    // Root from MOORLINE_ROOT ("/" when unset or empty), home from HOME or the password
    // database.
    static LinuxStandardDirectories fromEnvironment();

    const std::string& root() const { return root_; }

    std::string applicationsDirectory() const override;
    std::string libraryDirectory() const override;
    std::string applicationSupportDirectory() const override;
    std::string userApplicationSupportDirectory() const override;
    std::string resolve(const std::string& absolutePath) const override;

private:
    std::string root_; // absolute, without a trailing slash; empty for "/"
    std::string home_;
};

} // namespace moorline
