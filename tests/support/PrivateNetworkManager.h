#pragma once

#include "common/ChildProcess.h"
#include "tests/support/TempDir.h"

#include <optional>
#include <string>
#include <vector>

namespace moorline::test {

// A NetworkManager of its own for tests and the simulator. It runs in the caller's network and
// mount namespaces, which must be private to the caller, and on the system bus that
// DBUS_SYSTEM_BUS_ADDRESS names (a PrivateSystemBus). It manages only the named interfaces (veth
// links included), reads its profiles from a directory of its own, keeps its runtime and state
// files in directories of its own (mounted over /run/NetworkManager and /var/lib/NetworkManager
// in the private mount namespace), touches neither DNS nor the host name, and makes no profile
// by itself. /sys is made read-only in the mount namespace: without udev, NetworkManager would
// otherwise wait for its devices for ever.
class PrivateNetworkManager {
public:
    // The NetworkManager program, or empty when it is not installed.
    static std::string program();

    explicit PrivateNetworkManager(std::vector<std::string> managedInterfaces);
    ~PrivateNetworkManager();
    PrivateNetworkManager(const PrivateNetworkManager&) = delete;
    PrivateNetworkManager& operator=(const PrivateNetworkManager&) = delete;

    // A profile (keyfile) that NetworkManager reads when it starts; its path.
    std::string writeProfile(const std::string& name, const std::string& content) const;
    const std::string& profileDirectory() const { return profiles_; }

    // Starts NetworkManager and waits (bounded) until its start-up is complete; false with the
    // reason otherwise.
    bool start(std::string* error);
    // Ends it as the service manager does (SIGTERM): it leaves the links as they are.
    void stop();
    bool restart(std::string* error) { return stop(), start(error); }
    bool running() const { return process_.has_value(); }

private:
    bool prepareNamespace(std::string* error);

    TempDir dir_;
    std::vector<std::string> managed_;
    std::string profiles_;
    std::string config_;
    bool prepared_ = false;
    std::optional<ChildProcess> process_;
};

} // namespace moorline::test
