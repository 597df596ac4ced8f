#pragma once

#include "sim/Scenario.h"

#include <optional>
#include <string>

namespace moorline {

class NetworkTools;

// The simulated machine's network: the Wi-Fi interface, and the dock's Ethernet adapter that
// comes and goes with the dock and whose link the scenario raises and drops.
class SimNetwork {
public:
    struct State {
        bool wifiUp = false;
        std::optional<std::string> adapterAddress; // none while the adapter is absent
    };

    virtual ~SimNetwork() = default;
    // The network port the monitor drives.
    virtual NetworkTools& tools() = 0;
    virtual bool plugAdapter(std::string* error) = 0;
    virtual bool unplugAdapter(std::string* error) = 0;
    // The adapter's device is re-created under the same name (a quick replug, a USB reset, a
    // resume that rebuilds it): it comes back up, with its own address and the link it had.
    virtual bool replugAdapter(std::string* error) = 0;
    virtual bool setLink(bool up, std::string* error) = 0;
    // Another program brings the Wi-Fi link up behind the monitor's back (ip link set up).
    virtual bool bringWifiUpBehindTheBack(std::string* error) = 0;
    virtual State state() = 0;
    // Drops what the network port has learned, as a newly started monitor process has not
    // (the links stay as they are).
    virtual void restartTools() {}
    // Whether the port's last change went through NetworkManager.
    virtual bool lastChangeThroughNetworkManager() const { return false; }
};

} // namespace moorline
