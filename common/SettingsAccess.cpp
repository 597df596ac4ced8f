#include "common/SettingsAccess.h"

#include "common/MLPaths.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace moorline {

bool SettingsAccess::isAccessProblem(const MLPaths& paths) {
    const auto directory = paths.configDirectory();
    return !directory || ::access(directory->c_str(), W_OK | X_OK) != 0;
}

std::string SettingsAccess::command(const std::string& userName) {
    return "sudo adduser " + (userName.empty() ? std::string("$USER") : userName) + " moorline";
}

std::string SettingsAccess::remedy(const std::string& userName) {
    return "an administrator allows it with: " + command(userName) + " (then log in again)";
}

std::string SettingsAccess::currentUserName() {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_name)
        return found->pw_name;
    const char* user = std::getenv("USER");
    return user ? user : "";
}

} // namespace moorline
