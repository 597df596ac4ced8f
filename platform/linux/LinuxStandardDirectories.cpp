#include "platform/linux/LinuxStandardDirectories.h"

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace moorline {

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

// "/" becomes "", "/a/b/" becomes "/a/b", a relative root is taken from the working directory.
std::string normalisedRoot(const std::string& root) {
    std::filesystem::path path =
        root.empty() ? std::filesystem::path("/") : std::filesystem::path(root);
    std::error_code ec;
    if (path.is_relative())
        path = std::filesystem::absolute(path, ec);
    std::string text = path.lexically_normal().string();
    while (!text.empty() && text.back() == '/')
        text.pop_back();
    return text;
}

} // namespace

LinuxStandardDirectories::LinuxStandardDirectories(std::string root, std::string home)
    : root_(normalisedRoot(root)), home_(std::move(home)) {}

LinuxStandardDirectories LinuxStandardDirectories::fromEnvironment() {
    const char* root = std::getenv("MOORLINE_ROOT");
    return LinuxStandardDirectories(root && *root ? root : "/", homeOfRunningUser());
}

std::string LinuxStandardDirectories::resolve(const std::string& absolutePath) const {
    if (absolutePath.empty() || absolutePath.front() != '/')
        return root_ + "/" + absolutePath;
    return root_ + absolutePath;
}

std::string LinuxStandardDirectories::applicationsDirectory() const {
    return resolve("/Applications");
}

std::string LinuxStandardDirectories::libraryDirectory() const {
    return resolve("/Library");
}

std::string LinuxStandardDirectories::applicationSupportDirectory() const {
    return resolve("/Library/Application Support");
}

std::string LinuxStandardDirectories::userApplicationSupportDirectory() const {
    std::string home = home_;
    while (home.size() > 1 && home.back() == '/')
        home.pop_back();
    return resolve(home == "/" ? "/Library/Application Support"
                               : home + "/Library/Application Support");
}

} // namespace moorline
