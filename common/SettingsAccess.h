#pragma once

#include <string>

namespace moorline {

class MLPaths;

// Whether this user may write the shared settings, and the fix when not: the data directory
// belongs to root and the group "moorline", so an administrator adds the user to that group.
class SettingsAccess {
public:
    // The data directory cannot be had, or this user may not create files in it.
    static bool isAccessProblem(const MLPaths& paths);
    // The command that fixes it: "sudo adduser USER moorline" ("$USER" when the name is unknown).
    static std::string command(const std::string& userName);
    // The whole remedy as a clause: "an administrator allows it with: <command> (then log in
    // again)".
    static std::string remedy(const std::string& userName);
    // The name of the user this process runs as.
    static std::string currentUserName();
};

} // namespace moorline
