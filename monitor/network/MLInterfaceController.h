#pragma once

#include "common/Interface.h"
#include "common/Json.h"
#include "common/NotificationCenter.h"
#include "platform/NetworkTools.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace moorline {

class MLPaths;

// Keeps the list of dock Ethernet interfaces with their link counters and the Wi-Fi interface
// up to date on every polling tick, and computes, records and applies the desired interface
// state (Wi-Fi up or down, dock interfaces with their own or the Wi-Fi hardware address) when
// the dock session asks for it. The Wi-Fi address goes to one adapter only: the session's (the
// one inside the dock's tree, else the first dock interface listed); every other adapter keeps its
// own.
// Commands run only when the desired state changed, or when what was applied last no longer holds
// on the machine (invalidate).
//
// A dock interface whose device was re-created under its name between two refreshes (a quick
// replug, a USB reset, a resume that rebuilds it) is a new interface: its record is replaced,
// and the configuration is applied again, since the new device carries none of it.
//
// What was applied is kept: after every refresh, and whenever the network tools report that
// another program may have changed the links, the links are compared with the configuration
// applied last, and each entry that no longer holds is applied again, with one line saying
// what was changed back. An entry whose application failed is not tried again, and one that
// keeps being undone is given up after a few repairs, until the configuration changes.
class MLInterfaceController : private NetworkToolsListener {
public:
    using InterfaceList = std::vector<std::shared_ptr<Interface>>;

    // Observes "kMLNotificationNameRefreshing" on the center until destroyed.
    MLInterfaceController(NetworkTools& tools, MLPaths& paths,
                          NotificationCenter& center = NotificationCenter::defaultCenter());
    ~MLInterfaceController() override;
    MLInterfaceController(const MLInterfaceController&) = delete;
    MLInterfaceController& operator=(const MLInterfaceController&) = delete;

    // One refresh of the port list, the classification and the link counters.
    void refreshing(const Notification& notification);

    // ethernetDown has no effect; its only caller passes wifiDown for it. The Wi-Fi address goes
    // to sessionAdapter only (the dock session's adapter; without one, the first dock interface
    // listed); every other adapter keeps or gets back its own.
    void updateConfiguration(bool macClone, bool wifiDown, bool ethernetDown,
                             const Interface* sessionAdapter = nullptr);

    // For the start of a run after one that ended without restoring the network (a crash, a
    // kill, a power loss): when "config.json" records Wi-Fi down or an address given to an
    // adapter, the configuration without a dock session is applied once: Wi-Fi up, and each
    // adapter that still carries the address it was given gets its own back ("config.json" is
    // rewritten to match). Adapters that are gone or carry another address are left alone.
    // Returns whether anything was applied.
    bool restoreRecordedConfiguration();
    // The same, saying in the log when anything was restored.
    bool restoreAfterUncleanEnd();

    // The configuration applied last no longer holds on the machine (an interface was
    // re-created, the machine woke up, something else changed it): the next update applies
    // its configuration even when that equals the last one. Nothing to do before the first.
    void invalidate() { lastStateHolds_ = false; }
    bool lastStateHolds() const { return lastState_ && lastStateHolds_; }

    // Applies again each entry of the configuration applied last that the links no longer
    // show: Wi-Fi up while it was taken down, an adapter without the address it was given, or
    // one that carries the borrowed address again after it got its own back. Wi-Fi that was
    // brought up is not forced up again: taking it down is the user's choice then.
    void keepApplied();

    // Dock interfaces in the order they first appeared.
    const InterfaceList& interfaces() const { return interfaces_; }
    // The USB location ID of a listed dock interface's adapter, when the listing gives one.
    std::optional<std::uint32_t> usbLocationOf(const std::string& interfaceName) const;
    // The USB locations of the recognised dock's devices (empty: no dock). From the next
    // refresh on, a USB-attached port at one of them is a dock interface whatever its name: a
    // dock's own adapter may be named after the dock ("Surface Dock GigE").
    void setDockDevices(std::vector<std::uint32_t> locations) {
        dockDevices_ = std::move(locations);
    }
    void setInterfaces(InterfaceList interfaces) { interfaces_ = std::move(interfaces); }
    const std::shared_ptr<Interface>& wifiInterface() const { return wifiInterface_; }
    void setWifiInterface(std::shared_ptr<Interface> wifi) { wifiInterface_ = std::move(wifi); }
    // The configuration dictionary last applied; none before the first.
    const std::optional<Json>& lastState() const { return lastState_; }

private:
    enum class PortKind { Ignored, WiFi, Dock };
    static PortKind classify(const std::string& portName, std::int64_t index, bool inDock);
    void track(const std::shared_ptr<Interface>& listed);
    bool updateCounter(const std::string& name);
    void linksMayHaveChanged() override { keepApplied(); }
    void apply(const Json& configuration);
    bool applyEntry(const std::string& name, const Json& entry);
    std::optional<std::string> driftOf(const std::string& name, const Json& entry);

    NetworkTools& tools_;
    MLPaths& paths_;
    NotificationCenter& center_;
    NotificationCenter::Token token_ = 0;
    InterfaceList interfaces_;
    std::shared_ptr<Interface> wifiInterface_;
    std::optional<Json> lastState_;
    bool lastStateHolds_ = false;
    std::map<std::string, std::uint64_t> identities_;   // dock interface -> device, last refresh
    std::map<std::string, std::uint32_t> usbLocations_; // dock interface -> its USB location
    std::vector<std::uint32_t> dockDevices_;
    bool reportedNoWifi_ = false;
    // Per entry of the configuration applied last: the refreshes at which it was repaired
    // lately, and whether it is left alone until the configuration changes.
    struct Repairs {
        std::vector<std::uint64_t> refreshes;
        bool givenUp = false;
    };
    std::map<std::string, Repairs> repairs_;
    std::uint64_t refreshes_ = 0;
};

} // namespace moorline
