#include "platform/linux/LinuxNetworkTools.h"

#include "common/ConfigReader.h"
#include "common/ConfigWriter.h"
#include "common/DataDirectoryRights.h"
#include "common/MLMacAddress.h"
#include "common/RVLog.h"
#include "platform/linux/NetworkManagerBus.h"

#include <set>

namespace moorline {

namespace fs = std::filesystem;

namespace {

// The six bytes of an address in any form MLMacAddress reads.
std::optional<std::array<std::uint8_t, 6>> addressBytes(const std::string& address) {
    const auto hex = MLMacAddress(address).sanitized();
    if (!MLMacAddress(address).isValid() || !hex || hex->size() != 12)
        return std::nullopt;
    std::array<std::uint8_t, 6> bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(std::stoul(hex->substr(2 * i, 2), nullptr, 16));
    return bytes;
}

// The form of the kernel's listing (lower-case, colons); empty for what is no address.
std::string listingForm(const std::string& address) {
    const auto bytes = addressBytes(address);
    return bytes ? NetworkToolsText::colonAddress(bytes->data(), bytes->size()) : std::string();
}

// A text member of a "config.json" entry; empty when missing or of another type (the file may
// have been edited by hand).
std::string textOf(const Json& entry, const char* key) {
    const auto it = entry.find(key);
    return it != entry.end() && it->is_string() ? it->get<std::string>() : std::string();
}

} // namespace

LinuxNetworkTools::LinuxNetworkTools(std::optional<std::string> dataDirectory,
                                     std::string sysfsNetRoot)
    : sysfs_(std::move(sysfsNetRoot)), dataDirectory_(std::move(dataDirectory)) {}

LinuxNetworkTools::~LinuxNetworkTools() {
    if (networkManager_)
        networkManager_->setChangeHandler(nullptr);
}

void LinuxNetworkTools::useNetworkManager(NetworkManagerBus& bus,
                                          std::optional<std::string> recordDirectory) {
    networkManager_ = &bus;
    managedLinks_ = std::make_unique<NetworkManagerLinks>(bus, std::move(recordDirectory));
    bus.setChangeHandler([this](bool) {
        // NetworkManager back, or a device gone: what is left to undo can be undone now.
        managedLinks_->undoLeftovers();
        if (listener_)
            listener_->linksMayHaveChanged();
    });
}

bool LinuxNetworkTools::undoEarlierChanges() {
    return managedLinks_ && managedLinks_->undoLeftovers();
}

bool LinuxNetworkTools::noteOutcome(const std::string& name, const std::string& kernelName,
                                    NetworkManagerLinks::Outcome outcome) {
    using Outcome = NetworkManagerLinks::Outcome;
    throughNetworkManager_ = outcome != Outcome::NotHeld;
    if (!managedLinks_)
        return true;
    // Direct changes are the rule without NetworkManager: a line for the administrator when
    // that is not so, and when it is so again.
    bool& reported = reportedPaths_[kernelName];
    if (reported != throughNetworkManager_) {
        reported = throughNetworkManager_;
        const std::string link = name == kernelName ? name : name + " (" + kernelName + ")";
        RVLogNotice(RVNotice::Info, "%s: %s, %s",
                    throughNetworkManager_ ? "Changed through NetworkManager"
                                           : "Changed directly again",
                    link.c_str(),
                    throughNetworkManager_ ? "which NetworkManager manages"
                                           : "which NetworkManager does not hold now");
    }
    return outcome != Outcome::Failed;
}
std::optional<std::string> LinuxNetworkTools::listAllHardwarePorts() {
    std::string error;
    const auto listed = ports(&error);
    if (!listed) {
        RVLogTagWarn(kRVLogTagMonitor, "cannot list the network interfaces: %s", error.c_str());
        return std::nullopt;
    }
    std::vector<NetworkToolsText::HardwarePort> text;
    for (const auto& port : *listed) {
        text.push_back(port.port);
    }
    return NetworkToolsText::hardwarePorts(text);
}

std::optional<std::string> LinuxNetworkTools::interfaceStatus(const std::string& name) {
    const auto link = netlink_.link(kernelNameOf(name), nullptr);
    if (!link) {
        return std::nullopt;
    }
    return NetworkToolsText::interfaceStatus(
        {name, link->address, link->up, link->carrier, link->mtu});
}

bool LinuxNetworkTools::setAddress(const std::string& name, const std::string& address,
                                   std::string* error) {
    const std::string kernelName = kernelNameOf(name);
    if (managedLinks_ && MLMacAddress(address).isValid()) {
        const auto outcome = managedLinks_->setAddress(kernelName, address, error);
        if (outcome != NetworkManagerLinks::Outcome::NotHeld)
            return noteOutcome(name, kernelName, outcome);
    }
    noteOutcome(name, kernelName, NetworkManagerLinks::Outcome::NotHeld);
    return setKernelAddress(kernelName, address, error);
}

bool LinuxNetworkTools::setKernelAddress(const std::string& kernelName, const std::string& address,
                                         std::string* error) {
    const auto bytes = addressBytes(address);
    if (!bytes) {
        if (error) {
            *error = "not a MAC address: \"" + address + "\"";
        }
        return false;
    }
    return netlink_.setAddress(kernelName, *bytes, error);
}

bool LinuxNetworkTools::setInterfaceUp(const std::string& name, bool up, std::string* error) {
    using Outcome = NetworkManagerLinks::Outcome;
    const std::string kernelName = kernelNameOf(name);
    std::string reason;
    // Down: NetworkManager lets go of the link first, or it would bring it up again. Up:
    // NetworkManager gets it back once it is up.
    const Outcome before =
        managedLinks_ && !up ? managedLinks_->takeDown(kernelName, &reason) : Outcome::NotHeld;
    const bool done = netlink_.setUp(kernelName, up, error);
    const Outcome after =
        managedLinks_ && up ? managedLinks_->bringUp(kernelName, &reason) : Outcome::NotHeld;
    if (!noteOutcome(name, kernelName, up ? after : before)) {
        if (done && error)
            *error = reason;
        return false;
    }
    return done;
}

bool LinuxNetworkTools::applyAddress(const std::string& name, const std::string& address,
                                     std::string* error) {
    const std::string kernelName = kernelNameOf(name);
    if (managedLinks_ && MLMacAddress(address).isValid()) {
        const auto outcome = managedLinks_->applyAddress(kernelName, address, error);
        if (outcome != NetworkManagerLinks::Outcome::NotHeld)
            return noteOutcome(name, kernelName, outcome);
    }
    noteOutcome(name, kernelName, NetworkManagerLinks::Outcome::NotHeld);
    return addressThenRestart(
        [&](std::string* reason) { return setKernelAddress(kernelName, address, reason); },
        [&](bool up, std::string* reason) { return netlink_.setUp(kernelName, up, reason); },
        error);
}

std::optional<std::uint64_t> LinuxNetworkTools::interfaceIdentity(const std::string& name) {
    const auto link = netlink_.link(kernelNameOf(name), nullptr);
    if (!link) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(link->ifindex);
}

std::optional<std::vector<HardwarePortPlanner::Port>> LinuxNetworkTools::ports(std::string* error) {
    auto links = netlink_.links(error);
    if (!links) {
        return std::nullopt;
    }
    if (!aliases_) {
        aliases_ = readTable(kAliasFileName);
    }
    std::set<int> present;
    std::map<std::string, int> carriers; // address -> how many links carry it
    for (const auto& link : *links) {
        if (link.ethernet) {
            ++carriers[link.address];
        }
    }
    for (auto& link : *links) {
        present.insert(link.ifindex);
        if (!link.ethernet) {
            continue;
        }
        link.device = sysfs_.facts(link.kernelName);
        link.hardwareAddress = link.permanentAddress;
        if (!link.permanentAddress.empty()) {
            continue;
        }
        // Without a factory address the first address seen stands for it, so that an
        // interface that carries a cloned address keeps its own one in the listing. An address
        // the monitor gave is never taken for a link's own: one that another link carries too
        // (the Wi-Fi address), or one "config.json" records as given. A link re-created while
        // it carries one (a USB reset beside NetworkManager, which gives it the clone again)
        // has the own address recorded for its name; without such a record the address stands
        // in for this listing only, until the link carries one of its own.
        const auto seen = firstSeen_.find(link.ifindex);
        if (seen != firstSeen_.end()) {
            link.hardwareAddress = seen->second;
        } else if (carriers[link.address] > 1 || givenAddresses().count(link.address)) {
            const auto own = recordedOwnAddress(link.kernelName, link.address);
            link.hardwareAddress =
                own ? firstSeen_.emplace(link.ifindex, *own).first->second : link.address;
        } else {
            link.hardwareAddress = firstSeen_.emplace(link.ifindex, link.address).first->second;
        }
        if (const auto it = firstSeen_.find(link.ifindex); it != firstSeen_.end())
            ownByName_[link.kernelName] = it->second;
    }
    given_.reset();
    std::erase_if(firstSeen_, [&](const auto& entry) { return !present.count(entry.first); });

    reloadOverridesIfChanged();
    auto plan = HardwarePortPlanner::plan(*links, *aliases_, overrides_);
    if (plan.aliases != *aliases_) {
        aliases_ = plan.aliases;
        // A failed write is reported by the writer; the names still hold for this process.
        if (const auto path = pathOf(kAliasFileName)) {
            ConfigWriter(*path, DataDirectoryRights::kFileMode).write(Json(*aliases_));
        }
    }
    kernelNames_.clear();
    for (const auto& port : plan.ports) {
        kernelNames_[port.port.device] = port.kernelName;
    }
    return std::move(plan.ports);
}

const std::map<std::string, LinuxNetworkTools::Recorded>& LinuxNetworkTools::givenAddresses() {
    if (given_)
        return *given_;
    given_.emplace();
    const auto path = pathOf(kInterfaceConfigurationFileName);
    const auto json = path ? ConfigReader(*path).read() : std::nullopt;
    if (!json || !json->is_object())
        return *given_;
    for (const auto& [name, entry] : json->items()) {
        if (!entry.is_object() || textOf(entry, "action") != "specify")
            continue;
        const std::string soft = listingForm(textOf(entry, "softMac"));
        const std::string hard = listingForm(textOf(entry, "hardMac"));
        if (!soft.empty())
            (*given_)[soft].emplace_back(name, hard);
    }
    return *given_;
}

std::optional<std::string> LinuxNetworkTools::recordedOwnAddress(const std::string& kernelName,
                                                                 const std::string& address) {
    if (const auto it = ownByName_.find(kernelName);
        it != ownByName_.end() && it->second != address)
        return it->second;
    // The entry of "config.json" for the port's name, which is the kernel name or its alias.
    const auto& given = givenAddresses();
    const auto entries = given.find(address);
    if (entries == given.end())
        return std::nullopt;
    std::string portName = kernelName;
    if (aliases_)
        if (const auto alias = aliases_->find(kernelName); alias != aliases_->end())
            portName = alias->second;
    for (const auto& [name, hard] : entries->second)
        if (name == portName && !hard.empty() && hard != address)
            return hard;
    return std::nullopt;
}

std::string LinuxNetworkTools::kernelNameOf(const std::string& device) {
    if (!kernelNames_.count(device)) {
        ports(nullptr); // an operation before any listing: learn the names first
    }
    const auto it = kernelNames_.find(device);
    return it == kernelNames_.end() ? device : it->second;
}

void LinuxNetworkTools::reloadOverridesIfChanged() {
    const auto path = pathOf(kOverrideFileName);
    std::optional<std::pair<fs::file_time_type, std::uintmax_t>> stamp;
    std::error_code ec;
    if (path && fs::is_regular_file(*path, ec)) {
        const auto time = fs::last_write_time(*path, ec);
        const auto size = fs::file_size(*path, ec);
        if (!ec) {
            stamp.emplace(time, size);
        }
    }
    if (stamp == overridesStamp_) {
        return;
    }
    overridesStamp_ = stamp;
    overrides_ = HardwarePortPlanner::normalizedOverrides(readTable(kOverrideFileName));
}

std::optional<std::string> LinuxNetworkTools::pathOf(const char* fileName) const {
    if (!dataDirectory_) {
        return std::nullopt;
    }
    return (fs::path(*dataDirectory_) / fileName).string();
}

LinuxNetworkTools::NameTable LinuxNetworkTools::readTable(const char* fileName) const {
    NameTable table;
    const auto path = pathOf(fileName);
    const auto json = path ? ConfigReader(*path).read() : std::nullopt;
    if (!json) {
        return table;
    }
    if (!json->is_object()) {
        RVLogTagWarn(kRVLogTagMonitor, "%s: not an object of names; ignored", path->c_str());
        return table;
    }
    for (const auto& [key, value] : json->items()) {
        if (value.is_string()) {
            table.emplace(key, value.get<std::string>());
        }
    }
    return table;
}

} // namespace moorline
