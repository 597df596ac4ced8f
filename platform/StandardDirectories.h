#pragma once

#include <string>

namespace moorline {

// Where the standard base directories of the install layout are.
class StandardDirectories {
public:
    virtual ~StandardDirectories() = default;
    virtual std::string applicationsDirectory() const = 0;      // "/Applications"
    virtual std::string libraryDirectory() const = 0;           // "/Library"
    virtual std::string applicationSupportDirectory() const = 0; // "/Library/Application Support"
    virtual std::string userApplicationSupportDirectory() const = 0; // "~/Library/Application Support"
    // Resolves any other absolute path of the suite (e.g. "/tmp/setup.ini") under the same root.
    virtual std::string resolve(const std::string& absolutePath) const = 0;
};

} // namespace moorline
