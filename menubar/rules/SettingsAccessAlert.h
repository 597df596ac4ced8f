#pragma once

#include <string>

namespace moorline {

class MLPaths;
class RVLocalizedStringManager;

// The alert for a desktop user whose account may not write the settings: the data directory
// belongs to root and the group "moorline", so the fix is membership of that group, which an
// administrator grants with one command.
class SettingsAccessAlert {
public:
    // Whether a failed settings write is one that group membership fixes: the data directory
    // cannot be had, or this user may not create files in it.
    static bool isAccessProblem(const MLPaths& paths);

    static std::string title(const RVLocalizedStringManager& strings);
    // The localized explanation, then the command on a line of its own.
    static std::string message(const RVLocalizedStringManager& strings,
                               const std::string& userName);
    static std::string command(const std::string& userName);
    // The name of the user this process runs as.
    static std::string currentUserName();
};

} // namespace moorline
