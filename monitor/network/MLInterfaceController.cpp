#include "monitor/network/MLInterfaceController.h"

#include "common/ConfigReader.h"
#include "common/Configuration.h"
#include "common/MLMacAddress.h"
#include "common/MLPaths.h"
#include "common/NotificationNames.h"
#include "common/RVLog.h"
#include "common/TextNumbers.h"
#include "platform/NetworkTools.h"

#include <algorithm>
#include <map>

namespace moorline {

namespace {

std::vector<std::string> split(const std::string& text, const std::string& separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (auto at = text.find(separator); at != std::string::npos;
         at = text.find(separator, start)) {
        parts.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
    parts.push_back(text.substr(start));
    return parts;
}

// "Key: value" lines; a later line with the same key wins.
std::map<std::string, std::string> fieldsOf(const std::string& block) {
    std::map<std::string, std::string> fields;
    for (const auto& line : split(block, "\n")) {
        const auto at = line.find(": ");
        if (at != std::string::npos) {
            fields[line.substr(0, at)] = line.substr(at + 2);
        }
    }
    return fields;
}

std::shared_ptr<Interface> interfaceFrom(const std::map<std::string, std::string>& fields) {
    const auto mac = fields.find("Ethernet Address");
    const auto name = fields.find("Device");
    auto interface = std::make_shared<Interface>(mac == fields.end() ? "" : mac->second,
                                                 name == fields.end() ? "" : name->second);
    if (mac == fields.end()) {
        interface->setHardMac(MLMacAddress());
        interface->setSoftMac(MLMacAddress());
    }
    return interface;
}

bool contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

const std::string* stringAt(const Json& entry, const char* key) {
    const auto it = entry.find(key);
    return it != entry.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
}

// An entry repaired this many times within the window of refreshes keeps being undone by
// another program: it is left alone rather than fought over every tick.
constexpr std::size_t kMaxRepairs = 3;
constexpr std::uint64_t kRepairWindow = 10;

} // namespace

MLInterfaceController::MLInterfaceController(NetworkTools& tools, MLPaths& paths,
                                             NotificationCenter& center)
    : tools_(tools), paths_(paths), center_(center) {
    token_ = center_.addObserver(kMLNotificationNameRefreshing,
                                 [this](const Notification& n) { refreshing(n); });
    tools_.setListener(this);
}

MLInterfaceController::~MLInterfaceController() {
    tools_.setListener(nullptr);
    center_.removeObserver(token_);
}

MLInterfaceController::PortKind MLInterfaceController::classify(const std::string& portName,
                                                                std::int64_t index, bool inDock) {
    if (index == 0 && contains(portName, "Ethernet")) {
        return PortKind::Ignored; // the machine's own Ethernet port
    }
    if (index <= 1 && contains(portName, "Wi-Fi")) {
        return PortKind::WiFi;
    }
    // The recognised dock's own adapter, whatever its maker named it.
    if (inDock) {
        return PortKind::Dock;
    }
    for (const char* dockPort :
         {"Varnholt", "CYUSB3610", "Ethernet", "USB 10/100/1000 LAN", "USB-C Twin-View Dock"}) {
        if (contains(portName, dockPort)) {
            return PortKind::Dock;
        }
    }
    return PortKind::Ignored;
}

std::optional<std::uint32_t>
MLInterfaceController::usbLocationOf(const std::string& interfaceName) const {
    const auto it = usbLocations_.find(interfaceName);
    return it == usbLocations_.end() ? std::nullopt : std::optional(it->second);
}

void MLInterfaceController::refreshing(const Notification&) {
    ++refreshes_;
    const std::string listing = tools_.listAllHardwarePorts().value_or("");

    InterfaceList seen;
    usbLocations_.clear();
    for (const auto& block : split(listing, "\n\n")) {
        const auto fields = fieldsOf(block);
        auto interface = interfaceFrom(fields);
        const auto port = fields.find("Hardware Port");
        const auto usb = fields.find("USB Location");
        const std::uint32_t location = usb == fields.end() ? 0 : hexAfterPrefix(usb->second);
        const bool inDock = location != 0 && std::find(dockDevices_.begin(), dockDevices_.end(),
                                                       location) != dockDevices_.end();
        const auto kind =
            classify(port == fields.end() ? "" : port->second, interface->enIndex(), inDock);
        if (kind == PortKind::Dock && location != 0)
            usbLocations_[interface->interfaceName()] = location;
        switch (kind) {
        case PortKind::WiFi:
            if (!wifiInterface_) {
                wifiInterface_ = interface;
            }
            break;
        case PortKind::Dock:
            track(interface);
            interface->setState(1);
            seen.push_back(interface);
            break;
        case PortKind::Ignored:
            break;
        }
    }

    std::erase_if(interfaces_, [&](const auto& stored) {
        return std::none_of(seen.begin(), seen.end(),
                            [&](const auto& listed) { return *listed == *stored; });
    });
    std::erase_if(identities_, [&](const auto& entry) {
        return std::none_of(seen.begin(), seen.end(), [&](const auto& listed) {
            return listed->interfaceName() == entry.first;
        });
    });

    for (const auto& listed : seen) {
        if (!updateCounter(listed->interfaceName())) {
            // The interface went away between the listing and its status: the remaining
            // interfaces keep their counters until the next refresh.
            RVLogTagAlert(kRVLogTagMonitor, "no link status for %s; link checks end for this tick",
                          listed->interfaceName().c_str());
            return;
        }
    }
    keepApplied();
}

// Adds a newly listed dock interface, and replaces the record of one whose device was
// re-created under its name since the last refresh. Either way, a configuration applied to
// that name earlier is not on the device now.
void MLInterfaceController::track(const std::shared_ptr<Interface>& listed) {
    const std::string& name = listed->interfaceName();
    const auto identity = tools_.interfaceIdentity(name);
    const auto known = identities_.find(name);
    const bool recreated = identity && known != identities_.end() && known->second != *identity;
    if (identity) {
        identities_[name] = *identity;
    }
    auto stored = std::find_if(interfaces_.begin(), interfaces_.end(),
                               [&](const auto& interface) { return *interface == *listed; });
    if (stored != interfaces_.end() && !recreated) {
        return;
    }
    if (stored == interfaces_.end()) {
        interfaces_.push_back(listed);
    } else {
        RVLogTagDebug(kRVLogTagMonitor, "%s was re-created; its configuration is applied again",
                      name.c_str());
        *stored = listed;
    }
    if (lastState_ && lastState_->contains(name)) {
        invalidate();
    }
}

bool MLInterfaceController::updateCounter(const std::string& name) {
    const auto stored = std::find_if(interfaces_.begin(), interfaces_.end(),
                                     [&](const auto& i) { return i->interfaceName() == name; });
    std::string status = tools_.interfaceStatus(name).value_or("");
    std::erase(status, '\n');
    static const std::string marker = "status: ";
    const auto at = status.find(marker);
    if (at == std::string::npos) {
        return false;
    }
    if (stored != interfaces_.end()) {
        auto& interface = **stored;
        interface.setInactiveCount(
            status.substr(at + marker.size()) == "active" ? 0 : interface.inactiveCount() + 1);
    }
    return true;
}

void MLInterfaceController::updateConfiguration(bool macClone, bool wifiDown, bool,
                                                const Interface* sessionAdapter) {
    if (!wifiInterface_) {
        if (!reportedNoWifi_) {
            RVLogTagAlert(kRVLogTagMonitor,
                          "no Wi-Fi interface known; the interface configuration is not applied");
            reportedNoWifi_ = true;
        }
        return;
    }
    Configuration configuration;
    configuration.setInterface(wifiInterface_.get(), !wifiDown);
    const std::string cloneAddress = wifiInterface_->hardMac().commaFormat();
    for (const auto& interface : interfaces_) {
        if (interface->hardMac().commaFormat() == cloneAddress) {
            continue; // already carries that address by nature
        }
        // Only the session's adapter borrows the address: two ports on one network must not
        // carry the same one, so every other adapter keeps (or gets back) its own.
        const bool sessions =
            sessionAdapter ? interface.get() == sessionAdapter : interface == interfaces_.front();
        if (macClone && sessions && interface->state() == 1) {
            interface->updateMac(cloneAddress);
            configuration.setSpecifyMacForInterface(*interface);
        } else {
            configuration.setOriginMacForInterface(*interface);
        }
    }
    configuration.write(paths_);

    const Json& dictionary = configuration.configDictionary();
    if (lastStateHolds() && *lastState_ == dictionary) {
        return;
    }
    apply(dictionary);
    lastState_ = dictionary;
    lastStateHolds_ = true;
}

bool MLInterfaceController::restoreRecordedConfiguration() {
    const bool undone = tools_.undoEarlierChanges();
    const auto path = paths_.configFile();
    const auto recorded = path ? ConfigReader(*path).read() : std::nullopt;
    if (!recorded || !recorded->is_object()) {
        return undone;
    }
    Configuration restore;
    bool needed = false;
    for (const auto& [name, entry] : recorded->items()) {
        const std::string* action = entry.is_object() ? stringAt(entry, "action") : nullptr;
        if (name == "version" || !action) {
            continue;
        }
        if (*action == "up" || *action == "down") {
            Interface wifi("", name);
            restore.setInterface(&wifi, true);
            needed = needed || *action == "down";
            continue;
        }
        // "specify" gave the adapter softMac; an "original" entry whose addresses differ was
        // being taken back when the run ended.
        const std::string* hardMac = stringAt(entry, "hardMac");
        const std::string* softMac = stringAt(entry, "softMac");
        if ((*action != "specify" && *action != "original") || !hardMac || !softMac ||
            MLMacAddress(*hardMac) == MLMacAddress(*softMac)) {
            continue;
        }
        const auto carried = tools_.currentAddress(name);
        if (!carried || !(MLMacAddress(*carried) == MLMacAddress(*softMac))) {
            continue;
        }
        Interface adapter(*hardMac, name);
        adapter.updateMac(*softMac);
        restore.setOriginMacForInterface(adapter);
        needed = true;
    }
    if (!needed) {
        return undone;
    }
    restore.write(paths_);
    apply(restore.configDictionary());
    lastState_ = restore.configDictionary();
    lastStateHolds_ = true;
    return true;
}

bool MLInterfaceController::restoreAfterUncleanEnd() {
    if (!restoreRecordedConfiguration())
        return false;
    RVLogTagAlert(kRVLogTagMonitor, "An earlier run ended while docked: Wi-Fi and the adapters' "
                                    "own addresses are restored");
    return true;
}

void MLInterfaceController::apply(const Json& configuration) {
    repairs_.clear();
    for (const auto& [name, entry] : configuration.items()) {
        if (name == "version" || !entry.is_object()) {
            continue;
        }
        // A failure is reported once; the entry is not taken for a drift to repair later.
        if (!applyEntry(name, entry)) {
            repairs_[name].givenUp = true;
        }
    }
}

void MLInterfaceController::keepApplied() {
    if (!lastStateHolds()) {
        return;
    }
    for (const auto& [name, entry] : lastState_->items()) {
        if (name == "version" || !entry.is_object()) {
            continue;
        }
        auto& repairs = repairs_[name];
        if (repairs.givenUp) {
            continue;
        }
        const auto drift = driftOf(name, entry);
        if (!drift) {
            continue;
        }
        // A line for the administrator, in the words of the state changes it repeats.
        RVLogNotice(RVNotice::Warning, "%s", drift->c_str());
        std::erase_if(repairs.refreshes,
                      [&](std::uint64_t at) { return at + kRepairWindow <= refreshes_; });
        repairs.refreshes.push_back(refreshes_);
        if (!applyEntry(name, entry)) {
            repairs.givenUp = true; // the failure was reported
        } else if (repairs.refreshes.size() >= kMaxRepairs) {
            repairs.givenUp = true;
            RVLogNotice(RVNotice::Warning,
                        "Left as it is: %s keeps being changed by another program; it is "
                        "changed back again once the configuration changes",
                        name.c_str());
        }
    }
}

// What another program changed on the link of the entry, as the line that reports the repair;
// none while the entry holds or the link cannot be read.
std::optional<std::string> MLInterfaceController::driftOf(const std::string& name,
                                                          const Json& entry) {
    const std::string* action = stringAt(entry, "action");
    if (!action) {
        return std::nullopt;
    }
    if (*action == "down") {
        if (tools_.isUp(name).value_or(false)) {
            return "Wi-Fi taken down again: " + name + " (another program brought it up)";
        }
        return std::nullopt;
    }
    const std::string* hardMac = stringAt(entry, "hardMac");
    const std::string* softMac = stringAt(entry, "softMac");
    if (!hardMac || !softMac || (*action != "specify" && *action != "original")) {
        return std::nullopt;
    }
    const auto carried = tools_.currentAddress(name);
    if (!carried) {
        return std::nullopt;
    }
    const MLMacAddress current(*carried);
    if (*action == "specify" && !(current == MLMacAddress(*softMac))) {
        return "Address cloned again: " + name + " now carries " + *softMac +
               " (another program gave it " + current.commaFormat() + ")";
    }
    if (*action == "original" && !(MLMacAddress(*hardMac) == MLMacAddress(*softMac)) &&
        current == MLMacAddress(*softMac)) {
        return "Address restored again: " + name + " carries its own " + *hardMac +
               " (another program gave it the borrowed " + *softMac + " again)";
    }
    return std::nullopt;
}

bool MLInterfaceController::applyEntry(const std::string& name, const Json& entry) {
    const std::string* action = stringAt(entry, "action");
    if (!action) {
        return true;
    }
    bool done = true;
    std::string error;
    if (*action == "specify") {
        const std::string* softMac = stringAt(entry, "softMac");
        if (!softMac) {
            return true;
        }
        done = tools_.applyAddress(name, *softMac, &error);
    } else if (*action == "original") {
        const std::string* hardMac = stringAt(entry, "hardMac");
        const std::string* softMac = stringAt(entry, "softMac");
        if (!hardMac || !softMac || *hardMac == *softMac) {
            return true;
        }
        done = tools_.setAddress(name, *hardMac, &error);
    } else if (*action == "up" || *action == "down") {
        done = tools_.setInterfaceUp(name, *action == "up", &error);
    }
    // One line per entry, whichever of its steps failed.
    if (!done) {
        RVLogTagAlert(kRVLogTagMonitor, "interface %s, action %s: %s", name.c_str(),
                      action->c_str(), error.empty() ? "failed" : error.c_str());
    }
    return done;
}

} // namespace moorline
