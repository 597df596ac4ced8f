#include "platform/linux/LinuxStandardDirectories.h"

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>
#include <vector>

#ifndef MOORLINE_INSTALL_PREFIX
#define MOORLINE_INSTALL_PREFIX "/usr/local"
#endif

namespace moorline {

namespace fs = std::filesystem;

namespace {

std::string homeOfRunningUser() {
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir)
        return found->pw_dir;
    return "/";
}

std::string withoutTrailingSlashes(std::string text) {
    while (!text.empty() && text.back() == '/')
        text.pop_back();
    return text;
}

// "/" becomes "", "/a/b/" becomes "/a/b", a relative root is taken from the working directory.
std::string normalisedRoot(const std::string& root) {
    fs::path path = root.empty() ? fs::path("/") : fs::path(root);
    std::error_code ec;
    if (path.is_relative())
        path = fs::absolute(path, ec);
    return withoutTrailingSlashes(path.lexically_normal().string());
}

// An absolute, normalised path without a trailing slash ("/" stays "/").
std::string normalisedAbsolute(const std::string& path) {
    std::string text = withoutTrailingSlashes(fs::path(path).lexically_normal().string());
    return text.empty() ? "/" : text;
}

} // namespace

LinuxStandardDirectories::LinuxStandardDirectories(std::string root, std::string userDataHome,
                                                   std::string prefix)
    : root_(normalisedRoot(root)), userDataHome_(normalisedAbsolute(userDataHome)),
      prefix_(normalisedAbsolute(prefix)) {}

std::string LinuxStandardDirectories::defaultPrefix() {
    return MOORLINE_INSTALL_PREFIX;
}

LinuxStandardDirectories LinuxStandardDirectories::fromEnvironment() {
    const char* root = std::getenv("MOORLINE_ROOT");
    // A relative XDG_DATA_HOME is invalid and ignored, as the base-directory rules say.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    std::string dataHome = xdg && *xdg == '/'
                               ? std::string(xdg)
                               : withoutTrailingSlashes(homeOfRunningUser()) + "/.local/share";
    return LinuxStandardDirectories(root && *root ? root : "/", dataHome);
}

std::string LinuxStandardDirectories::resolve(const std::string& absolutePath) const {
    if (absolutePath.empty() || absolutePath.front() != '/')
        return root_ + "/" + absolutePath;
    return root_ + absolutePath;
}

std::string LinuxStandardDirectories::programDirectory() const {
    return resolve(prefix_ + "/bin");
}

std::string LinuxStandardDirectories::helperProgramDirectory() const {
    return resolve(prefix_ + "/libexec/moorline");
}

std::string LinuxStandardDirectories::systemUnitDirectory() const {
    // Packages of the system itself keep their units in /lib/systemd/system; systemd reads
    // other prefixes' units from PREFIX/lib/systemd/system (/usr/local/lib/systemd/system).
    if (prefix_ == "/usr")
        return resolve("/lib/systemd/system");
    return resolve(prefix_ + "/lib/systemd/system");
}

std::string LinuxStandardDirectories::autostartDirectory() const {
    return resolve("/etc/xdg/autostart");
}

std::string LinuxStandardDirectories::dataDirectory() const {
    return resolve("/var/lib/moorline");
}

std::string LinuxStandardDirectories::userDataDirectory() const {
    return resolve(userDataHome_);
}

std::string LinuxStandardDirectories::resourceDirectory() const {
    // Resources travel with the programs, not with the install root: share/moorline beside the
    // program's own prefix (PREFIX/bin and PREFIX/libexec/moorline; build/bin in the build
    // tree). A program running under a test root still finds the resources it was built with.
    std::error_code error;
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    const fs::path directory = executable.parent_path();
    for (const fs::path& base : {directory.parent_path(), directory.parent_path().parent_path()}) {
        const fs::path candidate = base / "share" / "moorline";
        if (fs::is_directory(candidate, error))
            return candidate.string();
    }
    return {};
}

} // namespace moorline
