#pragma once

#include "common/Json.h"

#include <optional>
#include <string>
#include <vector>

namespace moorline {

// What the monitor changed through NetworkManager and has not undone yet: devices it set
// unmanaged, and profiles whose assigned MAC address it changed in memory. Kept in a file of a
// directory that only root can write, under /run, so that a run after a crash can undo what an
// earlier run left, and so that the record is gone after a reboot, as NetworkManager's own
// runtime state is. Only root may write it because undoing acts on what it names.
class NetworkManagerRecord {
public:
    static constexpr const char* kFileName = "networkmanager.json";

    struct Profile {
        std::string device; // kernel interface name
        std::string uuid;
        // The file NetworkManager loaded the profile from before the change; empty when it
        // lived in memory only.
        std::string filename;
        std::optional<std::string> address; // its assigned MAC address before the change
        bool operator==(const Profile&) const = default;
    };

    std::vector<std::string> unmanaged; // kernel interface names
    std::vector<Profile> profiles;

    bool empty() const { return unmanaged.empty() && profiles.empty(); }
    bool operator==(const NetworkManagerRecord&) const = default;

    Json toJson() const;
    // Entries of the wrong shape are left out; anything but an object gives an empty record.
    static NetworkManagerRecord fromJson(const Json& json);

    // The record in the directory; empty when there is none or it cannot be trusted.
    static NetworkManagerRecord load(const std::string& directory);
    // Writes the record (an empty one removes the file), creating the directory for root
    // alone. False, with one diagnostic line, when the directory is not root's alone or the
    // file cannot be written.
    static bool save(const std::string& directory, const NetworkManagerRecord& record);
};

} // namespace moorline
