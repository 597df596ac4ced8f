#pragma once

#include "platform/linux/NetworkManagerBus.h"
#include "sim/Scenario.h"
#include "tests/support/PrivateNetworkManager.h"
#include "tests/support/PrivateSystemBus.h"

#include <memory>
#include <optional>
#include <string>

namespace moorline {

// NetworkManager on the simulated machine (moorline-sim --netns --networkmanager): a private
// system bus, a NetworkManager of the simulator's own that manages the Wi-Fi link and the dock's
// adapter, a profile for each, and the bus connection through which the monitor drives it. The
// adapter's profile asks for the adapter's own address at every activation, as
// "cloned-mac-address=permanent" does on a real adapter (a veth has no permanent address, and
// NetworkManager keeps the current one for "permanent"). Everything goes away with this object.
class SimNetworkManager {
public:
    static constexpr const char* kAdapterProfile = "Dock LAN";

    // Started, with its start-up complete; nullptr with the reason otherwise.
    static std::unique_ptr<SimNetworkManager>
    start(const Scenario::Link& wifi, const Scenario::Link& adapter, std::string* error);

    NetworkManagerBus& bus() { return *bus_; }
    // Stopped as the service manager stops it, and started again; returns once its start-up
    // is complete.
    bool restart(std::string* error);
    // Waits (bounded) until NetworkManager has activated the adapter's profile after its link
    // came up, and hands the signals to the monitor: what NetworkManager did at the activation
    // is seen in the same step.
    bool settleAdapter(std::string* error);
    // The adapter's profile activated again on it, as a user or NetworkManager's own retry
    // does; waits until the activation ended. A line for the timeline says what the adapter
    // carries then.
    bool reconnectAdapter(std::string* error, std::string* outcome);

private:
    SimNetworkManager(Scenario::Link wifi, Scenario::Link adapter);
    // Until the adapter runs the given activation (none: any), activated.
    bool waitForActivation(const std::optional<std::string>& active, std::string* error);

    Scenario::Link wifi_;
    Scenario::Link adapter_;
    test::PrivateSystemBus systemBus_;
    std::optional<test::PrivateNetworkManager> networkManager_;
    std::unique_ptr<NetworkManagerBus> bus_;
};

} // namespace moorline
