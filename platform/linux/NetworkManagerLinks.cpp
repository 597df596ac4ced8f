#include "platform/linux/NetworkManagerLinks.h"

#include "common/MLMacAddress.h"
#include "common/RVLog.h"
#include "platform/linux/NetworkManagerBus.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace moorline {

namespace {

using Outcome = NetworkManagerLinks::Outcome;

// NetworkManager moves the activation to the point where the address is set within this time,
// unless something is wrong.
constexpr std::chrono::seconds kActivationLimit{5};

constexpr std::uint32_t kActiveDeactivating = 3;

Outcome failed(std::string* error, const std::string& reason) {
    if (error)
        *error = reason;
    return Outcome::Failed;
}

bool contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

std::optional<NetworkManagerRecord::Profile>
takeProfile(std::vector<NetworkManagerRecord::Profile>& profiles, const std::string& device) {
    const auto it = std::find_if(profiles.begin(), profiles.end(),
                                 [&](const auto& profile) { return profile.device == device; });
    if (it == profiles.end())
        return std::nullopt;
    auto profile = *it;
    profiles.erase(it);
    return profile;
}

// The copy NetworkManager keeps of a profile changed in memory, which may be removed so that it
// reads the profile's own file again: a plain file (no link) of NetworkManager's keyfile kind.
bool isInMemoryCopy(const NetworkManagerBus::Profile& profile, const std::string& ownFile) {
    constexpr std::string_view suffix = ".nmconnection";
    const std::string& name = profile.filename;
    struct stat info {};
    return profile.unsaved && !name.empty() && name[0] == '/' && name != ownFile &&
           name.size() > suffix.size() &&
           name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0 &&
           ::lstat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

NetworkManagerLinks::NetworkManagerLinks(NetworkManagerBus& bus,
                                         std::optional<std::string> recordDirectory)
    : bus_(bus), directory_(std::move(recordDirectory)) {
    if (directory_)
        left_ = NetworkManagerRecord::load(*directory_);
}

void NetworkManagerLinks::save() {
    if (!directory_)
        return;
    NetworkManagerRecord all = held_;
    all.unmanaged.insert(all.unmanaged.end(), left_.unmanaged.begin(), left_.unmanaged.end());
    all.profiles.insert(all.profiles.end(), left_.profiles.begin(), left_.profiles.end());
    NetworkManagerRecord::save(*directory_, all);
}

Outcome NetworkManagerLinks::takeDown(const std::string& device, std::string* error) {
    const auto found = bus_.device(device);
    if (!found)
        return Outcome::NotHeld;
    if (contains(left_.unmanaged, device)) {
        // Let go of by an earlier run and still so: wanted again.
        std::erase(left_.unmanaged, device);
        held_.unmanaged.push_back(device);
        save();
    }
    if (!found->managed)
        return contains(held_.unmanaged, device) ? Outcome::Done : Outcome::NotHeld;
    if (!contains(held_.unmanaged, device)) {
        held_.unmanaged.push_back(device);
        save(); // before the change: a crash right after it still leaves the record
    }
    std::string reason;
    if (!bus_.setManaged(found->path, false, &reason)) {
        std::erase(held_.unmanaged, device);
        save();
        return failed(error, "NetworkManager keeps managing " + device + ": " + reason);
    }
    return Outcome::Done;
}

Outcome NetworkManagerLinks::bringUp(const std::string& device, std::string* error) {
    if (!contains(held_.unmanaged, device) && !contains(left_.unmanaged, device))
        return Outcome::NotHeld;
    std::erase(held_.unmanaged, device);
    if (!contains(left_.unmanaged, device))
        left_.unmanaged.push_back(device);
    undoLeftovers();
    if (!contains(left_.unmanaged, device))
        return Outcome::Done;
    if (!bus_.running())
        return Outcome::NotHeld; // NetworkManager gets the device back when it returns
    return failed(error, "NetworkManager does not take " + device + " back");
}

Outcome NetworkManagerLinks::applyAddress(const std::string& device, const std::string& address,
                                          std::string* error) {
    undoLeftovers();
    const auto found = bus_.device(device);
    if (!found || !found->managed || found->activeConnection == "/" ||
        found->state < NetworkManagerBus::kStatePrepare ||
        found->state > NetworkManagerBus::kStateActivated)
        return Outcome::NotHeld;
    bool external = false;
    const auto profilePath = bus_.profileOfActive(found->activeConnection, &external);
    const auto profile = profilePath && !external ? bus_.profile(*profilePath) : std::nullopt;
    if (!profile || profile->uuid.empty())
        return Outcome::NotHeld;

    auto hold = takeProfile(held_.profiles, device);
    if (!hold)
        hold = takeProfile(left_.profiles, device); // an earlier run's change, wanted again
    if (hold && hold->uuid != profile->uuid) {
        // The device runs another profile now: the one changed before is put back.
        left_.profiles.push_back(*hold);
        hold.reset();
        undoLeftovers();
    }
    if (!hold)
        hold = Profile{device, profile->uuid, profile->unsaved ? "" : profile->filename,
                       profile->assignedAddress};
    held_.profiles.push_back(*hold);
    save();

    std::string reason;
    if (!bus_.setAssignedAddress(*profilePath, address, &reason))
        return failed(error, "NetworkManager refused the address for " + device + ": " + reason);
    const auto active = bus_.activate(*profilePath, found->path, &reason);
    if (!active)
        return failed(error, "NetworkManager cannot activate " + device + ": " + reason);
    if (!waitForAddress(device, *active, address))
        return failed(error, "NetworkManager did not give " + device + " the address " + address);
    return Outcome::Done;
}

Outcome NetworkManagerLinks::setAddress(const std::string& device, const std::string& address,
                                        std::string* error) {
    auto hold = takeProfile(held_.profiles, device);
    if (!hold)
        hold = takeProfile(left_.profiles, device);
    if (!hold)
        return Outcome::NotHeld;
    const auto found = bus_.device(device);
    bool external = false;
    const auto profilePath = found && found->activeConnection != "/"
                                 ? bus_.profileOfActive(found->activeConnection, &external)
                                 : std::nullopt;
    const auto profile = profilePath ? bus_.profile(*profilePath) : std::nullopt;
    if (!profile || profile->uuid != hold->uuid) {
        // The changed profile is not active on the link: it is put back, the address is the
        // caller's to set.
        left_.profiles.push_back(*hold);
        undoLeftovers();
        return Outcome::NotHeld;
    }
    held_.profiles.push_back(*hold);
    std::string reason;
    if (!bus_.setAssignedAddress(*profilePath, address, &reason))
        return failed(error, "NetworkManager refused the address for " + device + ": " + reason);
    const auto active = bus_.activate(*profilePath, found->path, &reason);
    if (!active)
        return failed(error, "NetworkManager cannot activate " + device + ": " + reason);
    const bool given = waitForAddress(device, *active, address);
    // Put back as it was; the active link keeps the address it was just given.
    std::erase(held_.profiles, *hold);
    left_.profiles.push_back(*hold);
    undoLeftovers();
    if (!given)
        return failed(error, "NetworkManager did not give " + device + " the address " + address);
    return Outcome::Done;
}

bool NetworkManagerLinks::undoLeftovers() {
    // Changes held for a device that is gone are left over too.
    const auto gone = [&](const std::string& device) { return !bus_.device(device); };
    if (held_.empty() && left_.empty())
        return false;
    if (!bus_.running())
        return false;
    for (auto it = held_.profiles.begin(); it != held_.profiles.end();) {
        if (gone(it->device)) {
            left_.profiles.push_back(*it);
            it = held_.profiles.erase(it);
        } else {
            ++it;
        }
    }
    std::erase_if(held_.unmanaged, [&](const std::string& device) { return gone(device); });

    bool undone = false;
    for (auto it = left_.unmanaged.begin(); it != left_.unmanaged.end();) {
        const auto found = bus_.device(*it);
        std::string reason;
        if (found && !found->managed && !bus_.setManaged(found->path, true, &reason)) {
            reportOnce(*it, "NetworkManager does not take " + *it + " back: " + reason);
            ++it;
            continue;
        }
        undone = undone || found.has_value();
        it = left_.unmanaged.erase(it);
    }
    for (auto it = left_.profiles.begin(); it != left_.profiles.end();) {
        std::string reason;
        if (!release(*it, &reason)) {
            reportOnce(it->uuid, "The profile " + it->uuid + " of " + it->device +
                                     " cannot be put back: " + reason);
            ++it;
            continue;
        }
        undone = true;
        it = left_.profiles.erase(it);
    }
    save();
    return undone;
}

// Puts a profile changed here back as it was. True when it is (or is gone).
bool NetworkManagerLinks::release(const Profile& hold, std::string* error) {
    const auto path = bus_.profileByUuid(hold.uuid);
    const auto profile = path ? bus_.profile(*path) : std::nullopt;
    if (!profile)
        return true; // deleted meanwhile: nothing of it is left
    if (!hold.filename.empty() && isInMemoryCopy(*profile, hold.filename)) {
        // Without its in-memory copy NetworkManager reads the profile from its file again.
        if (::unlink(profile->filename.c_str()) == 0 && bus_.loadFile(profile->filename, error))
            return true;
    }
    return bus_.setAssignedAddress(*path, hold.address, error);
}

void NetworkManagerLinks::reportOnce(const std::string& item, const std::string& line) {
    if (reported_.insert(item).second)
        RVLogTagAlert(kRVLogTagMonitor, "%s", line.c_str());
}

bool NetworkManagerLinks::waitForAddress(const std::string& device, const std::string& active,
                                         const std::string& address) {
    const MLMacAddress wanted(address);
    bool ended = false;
    const bool given = bus_.waitUntil(
        [&] {
            const auto state = bus_.activeState(active);
            ended = !state || *state >= kActiveDeactivating;
            const auto found = bus_.device(device);
            return ended || (found && found->activeConnection == active &&
                             found->state >= NetworkManagerBus::kStateConfig &&
                             found->state <= NetworkManagerBus::kStateActivated &&
                             MLMacAddress(found->hwAddress) == wanted);
        },
        kActivationLimit);
    return given && !ended;
}

} // namespace moorline
