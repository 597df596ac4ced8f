#pragma once

#include "platform/NetworkTools.h"
#include "platform/linux/HardwarePortPlanner.h"
#include "platform/linux/NetlinkRoute.h"
#include "platform/linux/NetworkManagerLinks.h"
#include "platform/linux/SysfsNetFacts.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace moorline {

// The network tools over rtnetlink (libnl-route-3) and sysfs: no child process. Interfaces are
// presented under BSD-style names (see HardwarePortPlanner); the aliases are kept in
// "interface-aliases.json" in the data directory, and "hardware-ports.json" there (kernel name
// or permanent MAC address -> port name) renames ports. Every operation maps the BSD-style
// name back to the kernel's.
//
// A link without a permanent address is listed with the first address it was seen with, but
// never with one the monitor gave (carried by another link too, or recorded as given in
// "config.json"): then with the own address recorded for it ("hardMac").
//
// With NetworkManager's bus, a link that NetworkManager manages is changed through it
// (NetworkManagerLinks), so that NetworkManager keeps the change instead of undoing it; its
// signals tell the listener at once when it changed a device. A line reports when a link is
// first changed through NetworkManager, and when it is changed directly again.
class LinuxNetworkTools : public NetworkTools {
public:
    static constexpr const char* kOverrideFileName = "hardware-ports.json";
    static constexpr const char* kAliasFileName = "interface-aliases.json";
    // The monitor's interface configuration, read for the addresses it gave.
    static constexpr const char* kInterfaceConfigurationFileName = "config.json";

    // Without a data directory the aliases live in memory only and nothing is renamed.
    explicit LinuxNetworkTools(std::optional<std::string> dataDirectory,
                               std::string sysfsNetRoot = "/sys/class/net");
    ~LinuxNetworkTools() override;
    LinuxNetworkTools(const LinuxNetworkTools&) = delete;
    LinuxNetworkTools& operator=(const LinuxNetworkTools&) = delete;

    // Changes links that NetworkManager manages through it from now on, and records what it
    // changed in recordDirectory (a directory for root alone, cleared at a reboot). The bus
    // must outlive this object; its change handler is this object's while it lives.
    void useNetworkManager(NetworkManagerBus& bus, std::optional<std::string> recordDirectory);
    // Whether the last change went through NetworkManager.
    bool lastChangeThroughNetworkManager() const { return throughNetworkManager_; }

    std::optional<std::string> listAllHardwarePorts() override;
    std::optional<std::string> interfaceStatus(const std::string& name) override;
    bool setAddress(const std::string& name, const std::string& address,
                    std::string* error) override;
    bool setInterfaceUp(const std::string& name, bool up, std::string* error) override;
    bool applyAddress(const std::string& name, const std::string& address,
                      std::string* error) override;
    // The kernel's interface index, which a re-created device never keeps.
    std::optional<std::uint64_t> interfaceIdentity(const std::string& name) override;
    void setListener(NetworkToolsListener* listener) override { listener_ = listener; }
    bool undoEarlierChanges() override;

private:
    bool setKernelAddress(const std::string& kernelName, const std::string& address,
                          std::string* error);
    // Notes which way the change of the link went; false when it failed through
    // NetworkManager (the reason is in error then).
    bool noteOutcome(const std::string& name, const std::string& kernelName,
                     NetworkManagerLinks::Outcome outcome);
    using NameTable = HardwarePortPlanner::NameTable;
    std::optional<std::vector<HardwarePortPlanner::Port>> ports(std::string* error);
    std::string kernelNameOf(const std::string& device);
    void reloadOverridesIfChanged();
    std::optional<std::string> pathOf(const char* fileName) const;
    // "config.json"'s given addresses (softMac of "specify" entries), each with the port names
    // and own addresses (hardMac) recorded for it; read at most once per listing.
    using Recorded = std::vector<std::pair<std::string, std::string>>;
    const std::map<std::string, Recorded>& givenAddresses();
    // The own address recorded for a link that carries a given address: the one its kernel
    // name last had in this process, else the hardMac "config.json" records for its port.
    std::optional<std::string> recordedOwnAddress(const std::string& kernelName,
                                                  const std::string& address);
    NameTable readTable(const char* fileName) const;

    NetlinkRoute netlink_;
    SysfsNetFacts sysfs_;
    std::optional<std::string> dataDirectory_;
    std::optional<NameTable> aliases_; // read from the file at the first listing
    NameTable overrides_;
    std::optional<std::pair<std::filesystem::file_time_type, std::uintmax_t>> overridesStamp_;
    std::map<int, std::string> firstSeen_;                 // ifindex -> first address seen
    std::map<std::string, std::string> ownByName_;         // kernel name -> its link's own address
    std::optional<std::map<std::string, Recorded>> given_; // during one listing
    std::map<std::string, std::string> kernelNames_;       // BSD-style name -> kernel name
    NetworkManagerBus* networkManager_ = nullptr;
    std::unique_ptr<NetworkManagerLinks> managedLinks_;
    NetworkToolsListener* listener_ = nullptr;
    bool throughNetworkManager_ = false;
    std::map<std::string, bool> reportedPaths_; // kernel name -> last reported: through NM
};

} // namespace moorline
