#pragma once

#include "platform/NetworkTools.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace moorline {

// Scripted network interfaces for tests and the simulator: each has a port name, a factory
// address, the address it carries, a link state and a carrier; every interface added (also
// again under a name already present) is a new device with an identity of its own. Every call that
// would change something is recorded in ifconfig's argument shape ("en7 ether AC:DE:48:00:11:22",
// "en0 down", "en0 up"), whether or not it succeeded.
class FakeNetworkTools : public NetworkTools {
public:
    struct Link {
        std::string device;
        std::string portName;
        std::string hardwareAddress;
        std::string address; // what it carries now; empty: the hardware address
        bool up = true;
        bool carrier = false;
        std::uint32_t usbLocation = 0; // the adapter's place on the USB bus; 0: not on USB
    };

    // Adds the interface, replacing (re-creating) one of the same name.
    void addInterface(Link link);
    void removeInterface(const std::string& device);
    void renameInterface(const std::string& device, const std::string& newDevice);
    void setCarrier(const std::string& device, bool carrier);
    // Another program's changes: not recorded as operations, and nobody is told of them until
    // announceChange().
    void setUpBehindTheBack(const std::string& device, bool up);
    void setAddressBehindTheBack(const std::string& device, const std::string& address);
    // Tells the registered listener, as a network manager's signal would.
    void announceChange();
    // The link as it is now, or none.
    std::optional<Link> interface(const std::string& device) const;

    // Replaces the generated listing with fixed text (none: the listing fails); reset() clears.
    void setListingText(std::optional<std::string> text);
    void resetListingText();
    // Replaces every generated status with fixed text (none: no such interface).
    void setStatusText(std::optional<std::string> text) {
        statusScripted_ = true;
        statusText_ = std::move(text);
    }
    // Address changes on this interface are refused, as a kernel refuses an address.
    void refuseAddresses(const std::string& device, bool refuse = true);
    // Called after every listing, before it is returned: lets a test change the interfaces
    // between the listing and the status reads that follow it.
    void setAfterListing(std::function<void()> hook) { afterListing_ = std::move(hook); }

    const std::vector<std::string>& operations() const { return operations_; }
    void clearOperations() { operations_.clear(); }
    int listingCount() const { return listingCount_; }
    int statusCount() const { return statusCount_; }

    std::optional<std::string> listAllHardwarePorts() override;
    std::optional<std::string> interfaceStatus(const std::string& name) override;
    bool setAddress(const std::string& name, const std::string& address,
                    std::string* error) override;
    bool setInterfaceUp(const std::string& name, bool up, std::string* error) override;
    std::optional<std::uint64_t> interfaceIdentity(const std::string& name) override;
    void setListener(NetworkToolsListener* listener) override { listener_ = listener; }
    NetworkToolsListener* listener() const { return listener_; }

private:
    Link* find(const std::string& device);
    static bool fail(std::string* error, const std::string& reason);

    std::vector<Link> links_;
    std::set<std::string> refusing_;
    bool scripted_ = false;
    std::optional<std::string> listingText_;
    bool statusScripted_ = false;
    std::optional<std::string> statusText_;
    std::function<void()> afterListing_;
    std::vector<std::string> operations_;
    int listingCount_ = 0;
    int statusCount_ = 0;
    std::map<std::string, std::uint64_t> identities_; // device -> identity
    std::uint64_t nextIdentity_ = 1;
    NetworkToolsListener* listener_ = nullptr;
};

} // namespace moorline
