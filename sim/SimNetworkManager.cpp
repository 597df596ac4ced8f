#include "sim/SimNetworkManager.h"

#include <chrono>

namespace moorline {

namespace {

// An activation without addresses to wait for ends within this time.
constexpr auto kActivationLimit = std::chrono::seconds(10);

bool fail(std::string* error, const std::string& reason) {
    if (error)
        *error = reason;
    return false;
}

std::string profile(const std::string& id, const std::string& device, const std::string& ethernet) {
    return "[connection]\nid=" + id + "\ntype=ethernet\ninterface-name=" + device + "\n" +
           (ethernet.empty() ? "" : "\n[ethernet]\n" + ethernet + "\n") +
           "\n[ipv4]\nmethod=disabled\n\n[ipv6]\nmethod=disabled\n";
}

} // namespace

SimNetworkManager::SimNetworkManager(Scenario::Link wifi, Scenario::Link adapter)
    : wifi_(std::move(wifi)), adapter_(std::move(adapter)) {}

std::unique_ptr<SimNetworkManager> SimNetworkManager::start(const Scenario::Link& wifi,
                                                            const Scenario::Link& adapter,
                                                            std::string* error) {
    std::unique_ptr<SimNetworkManager> manager(new SimNetworkManager(wifi, adapter));
    if (!manager->systemBus_.started()) {
        fail(error, "no private system bus: " + manager->systemBus_.error());
        return nullptr;
    }
    auto& networkManager =
        manager->networkManager_.emplace(std::vector<std::string>{wifi.device, adapter.device});
    // The Wi-Fi stand-in is a veth link: NetworkManager treats it as Ethernet.
    networkManager.writeProfile("wifi.nmconnection", profile("Wi-Fi (stand-in)", wifi.device, ""));
    networkManager.writeProfile(
        "adapter.nmconnection",
        profile(kAdapterProfile, adapter.device, "cloned-mac-address=" + adapter.address));
    if (!networkManager.start(error))
        return nullptr;
    manager->bus_ = NetworkManagerBus::connectSystemBus(error);
    if (!manager->bus_)
        return nullptr;
    return manager;
}

bool SimNetworkManager::restart(std::string* error) {
    return networkManager_->restart(error);
}

bool SimNetworkManager::settleAdapter(std::string* error) {
    const bool settled = waitForActivation(std::nullopt, error);
    bus_->process();
    return settled;
}

bool SimNetworkManager::reconnectAdapter(std::string* error, std::string* outcome) {
    const auto device = bus_->device(adapter_.device);
    if (!device || device->activeConnection == "/")
        return fail(error, "NetworkManager runs no profile on " + adapter_.device);
    bool external = false;
    const auto profilePath = bus_->profileOfActive(device->activeConnection, &external);
    if (!profilePath)
        return fail(error, "the profile of " + adapter_.device + " cannot be read");
    const auto active = bus_->activate(*profilePath, device->path, error);
    if (!active || !waitForActivation(active, error))
        return false;
    if (outcome)
        *outcome = "NetworkManager activated " + adapter_.device + "'s profile again; " +
                   adapter_.device + " carries " + bus_->device(adapter_.device)->hwAddress;
    return true;
}

bool SimNetworkManager::waitForActivation(const std::optional<std::string>& active,
                                          std::string* error) {
    const bool activated = bus_->waitUntil(
        [&] {
            const auto device = bus_->device(adapter_.device);
            return device && device->state == NetworkManagerBus::kStateActivated &&
                   (!active || device->activeConnection == *active);
        },
        kActivationLimit);
    return activated || fail(error, "NetworkManager did not activate " + adapter_.device);
}

} // namespace moorline
