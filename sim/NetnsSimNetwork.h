#pragma once

#include "platform/linux/LinuxNetworkTools.h"
#include "sim/SimNetwork.h"

#include <memory>
#include <optional>

struct nl_sock;

namespace moorline {

// The network as real links in a network namespace of the simulator's own, driven by the Linux
// network adapter: Wi-Fi and the dock adapter are veth ends whose peers carry the link (a
// veth end has carrier while its peer is up), named by the data directory's port override file.
// The namespace goes away with the process.
class NetnsSimNetwork : public SimNetwork {
public:
    // Moves this process into a new network namespace and mount namespace (sysfs remounted so
    // that it shows the new namespace). Needs root; false with the reason otherwise. Call it
    // before any thread starts.
    static bool enterPrivateNamespace(std::string* error);

    // Creates the Wi-Fi link and writes the port override file into dataDirectory; nullptr
    // with the reason on failure.
    static std::unique_ptr<NetnsSimNetwork> create(Scenario::Link wifi, Scenario::Link adapter,
                                                   const std::string& dataDirectory,
                                                   std::string* error);
    ~NetnsSimNetwork() override;
    NetnsSimNetwork(const NetnsSimNetwork&) = delete;
    NetnsSimNetwork& operator=(const NetnsSimNetwork&) = delete;

    NetworkTools& tools() override { return *tools_; }
    bool plugAdapter(std::string* error) override;
    bool unplugAdapter(std::string* error) override;
    bool replugAdapter(std::string* error) override;
    bool setLink(bool up, std::string* error) override;
    bool bringWifiUpBehindTheBack(std::string* error) override;
    State state() override;
    void restartTools() override;
    bool lastChangeThroughNetworkManager() const override {
        return tools_->lastChangeThroughNetworkManager();
    }

    // The port changes the links that NetworkManager manages through it from now on, also
    // after restartTools; the bus must outlive this object.
    void useNetworkManager(NetworkManagerBus& bus, std::string recordDirectory);

private:
    NetnsSimNetwork(Scenario::Link wifi, Scenario::Link adapter, const std::string& dataDirectory);
    bool addVeth(const Scenario::Link& link, std::string* error);
    bool setUp(const std::string& name, bool up, std::string* error);

    Scenario::Link wifi_;
    Scenario::Link adapter_;
    nl_sock* socket_ = nullptr;
    std::string dataDirectory_;
    // Re-created in place by restartTools, so references to it stay valid.
    std::optional<LinuxNetworkTools> tools_;
    NetworkManagerBus* networkManager_ = nullptr;
    std::string recordDirectory_;
};

} // namespace moorline
