#pragma once

#include <string>

namespace moorline {

class MLPaths;

// Where the update server is: "https://HOST[:PORT]" followed by "/software/version/moorline/mac".
// The host is the build's default unless "/etc/moorline/update.conf" (under the install root)
// has a line "UpdateServer=https://HOST[:PORT]", so that a fleet can use its own server
// without a rebuild. Lines starting with "#" and blank lines are ignored.
class UpdateServerAddress {
public:
    static constexpr const char* kConfigurationFile = "/etc/moorline/update.conf";
    static constexpr const char* kPath = "/software/version/moorline/mac";
    static constexpr const char* kVersionFileName = "MoorlnverMac.txt";
    // The suite is packaged as a .deb on Linux; the name keeps its stem.
    static constexpr const char* kPackageFileName = "installMoorlineMAC.deb";
    static constexpr const char* kPatchFileName = "MoorlinePatchMAC.zip";

    explicit UpdateServerAddress(std::string origin) : origin_(std::move(origin)) {}
    // The build's default, or the configuration file's server when it names one. A file that
    // cannot be read or names an invalid server is reported on the log and ignored.
    static UpdateServerAddress configured(const MLPaths& paths);
    // The server of a configuration file's text; empty when it names none, and then error
    // says why when an UpdateServer line is not https://HOST[:PORT].
    static std::string serverOfConfiguration(const std::string& text, std::string* error);

    // "https://HOST[:PORT]".
    const std::string& origin() const { return origin_; }
    std::string baseURL() const { return origin_ + kPath; }
    std::string versionPath() const { return baseURL() + "/" + kVersionFileName; }
    std::string downloadPath() const { return baseURL() + "/" + kPackageFileName; }
    std::string patchPath() const { return baseURL() + "/" + kPatchFileName; }

private:
    std::string origin_;
};

} // namespace moorline
