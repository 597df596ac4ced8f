#pragma once

#include "platform/NetworkTools.h"
#include "platform/linux/HardwarePortPlanner.h"
#include "platform/linux/NetlinkRoute.h"
#include "platform/linux/SysfsNetFacts.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace moorline {

// The network tools over rtnetlink (libnl-route-3) and sysfs: no child process. Interfaces are
// presented under BSD-style names (see HardwarePortPlanner); the aliases are kept in
// "interface-aliases.json" in the data directory, and "hardware-ports.json" there (kernel name
// or permanent MAC address -> port name) renames ports. Every operation maps the BSD-style
// name back to the kernel's.
class LinuxNetworkTools : public NetworkTools {
public:
    static constexpr const char* kOverrideFileName = "hardware-ports.json";
    static constexpr const char* kAliasFileName = "interface-aliases.json";

    // Without a data directory the aliases live in memory only and nothing is renamed.
    explicit LinuxNetworkTools(std::optional<std::string> dataDirectory,
                               std::string sysfsNetRoot = "/sys/class/net");

    std::optional<std::string> listAllHardwarePorts() override;
    std::optional<std::string> interfaceStatus(const std::string& name) override;
    bool setAddress(const std::string& name, const std::string& address,
                    std::string* error) override;
    bool setInterfaceUp(const std::string& name, bool up, std::string* error) override;
    // The kernel's interface index, which a re-created device never keeps.
    std::optional<std::uint64_t> interfaceIdentity(const std::string& name) override;

private:
    using NameTable = HardwarePortPlanner::NameTable;
    std::optional<std::vector<HardwarePortPlanner::Port>> ports(std::string* error);
    std::string kernelNameOf(const std::string& device);
    void reloadOverridesIfChanged();
    std::optional<std::string> pathOf(const char* fileName) const;
    NameTable readTable(const char* fileName) const;

    NetlinkRoute netlink_;
    SysfsNetFacts sysfs_;
    std::optional<std::string> dataDirectory_;
    std::optional<NameTable> aliases_; // read from the file at the first listing
    NameTable overrides_;
    std::optional<std::pair<std::filesystem::file_time_type, std::uintmax_t>> overridesStamp_;
    std::map<int, std::string> firstSeen_;           // ifindex -> first address seen
    std::map<std::string, std::string> kernelNames_; // BSD-style name -> kernel name
};

} // namespace moorline
