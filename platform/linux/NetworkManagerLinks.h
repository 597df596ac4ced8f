#pragma once

#include "platform/linux/NetworkManagerRecord.h"

#include <optional>
#include <set>
#include <string>

namespace moorline {

class NetworkManagerBus;

// The monitor's link changes made through NetworkManager where it manages the link, so that
// NetworkManager itself keeps them instead of undoing them at its next activation:
//
// - A link to be taken down is first set unmanaged (the per-device managed state): NetworkManager
//   then leaves it down across its own restarts and the machine's sleep, whatever the user or an
//   applet does with networking or the radio, and forgets the state at a reboot. The wireless
//   radio switch is not used: it would switch every wireless device, stay switched on disk
//   across reboots, and mean nothing to a link that is not wireless.
// - An address is given through the active profile: its "assigned-mac-address" is changed in
//   memory only (the file on disk is never written) and the profile is activated again, so
//   every later activation of it (a reconnection, NetworkManager restarted) keeps the address.
//   The own address comes back the same way; then the profile is put back as it was: one that
//   lives in a file is loaded from that file again, one that lived in memory gets its own
//   assigned address back.
//
// Everything changed is recorded (NetworkManagerRecord) until it is undone, so that a run after
// a crash can undo what this one left. What cannot be undone while NetworkManager is away is
// undone when it comes back. Links NetworkManager does not manage are left to the caller.
class NetworkManagerLinks {
public:
    // NotHeld: NetworkManager does not hold the link (not running, not managing it, no active
    // profile): the caller changes it directly. Done: changed through NetworkManager (for
    // takeDown and bringUp the caller still changes the link itself).
    enum class Outcome { NotHeld, Done, Failed };

    // The changes an earlier run recorded in recordDirectory are taken as left to undo.
    // Without a directory nothing is recorded.
    NetworkManagerLinks(NetworkManagerBus& bus, std::optional<std::string> recordDirectory);
    NetworkManagerLinks(const NetworkManagerLinks&) = delete;
    NetworkManagerLinks& operator=(const NetworkManagerLinks&) = delete;

    // Before the link goes down: NetworkManager lets go of it.
    Outcome takeDown(const std::string& device, std::string* error);
    // After the link came up: NetworkManager manages it again if it was let go here.
    Outcome bringUp(const std::string& device, std::string* error);
    // The address through the active profile, with a reactivation.
    Outcome applyAddress(const std::string& device, const std::string& address, std::string* error);
    // The address back through the profile that was changed here, which is then put back as
    // it was. NotHeld when no profile of the link was changed here.
    Outcome setAddress(const std::string& device, const std::string& address, std::string* error);

    // Undoes what is left to undo (an earlier run's changes, and this run's that could not be
    // undone, also for devices that are gone) when NetworkManager runs. Whether anything was.
    bool undoLeftovers();

private:
    using Profile = NetworkManagerRecord::Profile;
    bool release(const Profile& hold, std::string* error);
    bool waitForAddress(const std::string& device, const std::string& active,
                        const std::string& address);
    void save();
    void reportOnce(const std::string& item, const std::string& line);

    NetworkManagerBus& bus_;
    std::optional<std::string> directory_;
    NetworkManagerRecord held_;      // changes wanted now
    NetworkManagerRecord left_;      // changes to undo as soon as NetworkManager allows
    std::set<std::string> reported_; // leftovers whose failure was reported
};

} // namespace moorline
