#pragma once

#include <string>
#include <sys/stat.h>
#include <sys/types.h>

namespace moorline {

// The rights of the shared data directory: owned by root and the group "moorline" (root's
// group when that group does not exist), directories 2770 and files 0660, so that the suite's
// programs share it while no other local user can replace what a root process reads, nor read
// what the bus keeps to root and the group (settings, adapter addresses, the event log).
class DataDirectoryRights {
public:
    static constexpr const char* kGroupName = "moorline";
    static constexpr mode_t kDirectoryMode = 02770;
    static constexpr mode_t kFileMode = 0660;

    // The group's id, or root's group when there is no such group. Looked up once per process:
    // the monitor checks its data directory on every path it asks for.
    static gid_t group();

    // Whether a directory with this status has the rights above.
    static bool holds(const struct stat& directory);

    // Applies the rights to the directory and everything below it. Symbolic links are neither
    // followed nor changed. Ownership changes need root and fail harmlessly otherwise; the
    // result tells whether every change succeeded.
    static bool apply(const std::string& directory);
    // Mode kFileMode on one file (not following a link).
    static bool applyToFile(const std::string& file);
};

} // namespace moorline
