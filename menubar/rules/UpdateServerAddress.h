#pragma once

#include <string>

namespace moorline {

// Where the update server is: "https://HOST[:PORT]" followed by "/software/version/moorline/mac".
// The host is the build's default unless update.conf names another (UpdateConfiguration).
class UpdateServerAddress {
public:
    static constexpr const char* kPath = "/software/version/moorline/mac";
    static constexpr const char* kVersionFileName = "MoorlnverMac.txt";
    // The suite is packaged as a .deb on Linux; the name keeps its stem.
    static constexpr const char* kPackageFileName = "installMoorlineMAC.deb";
    static constexpr const char* kPatchFileName = "MoorlinePatchMAC.zip";

    explicit UpdateServerAddress(std::string origin) : origin_(std::move(origin)) {}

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
