#include "platform/fake/FakeNetworkTools.h"

#include <algorithm>
#include <cctype>

namespace moorline {

namespace {

// The lower-case form in which ifconfig shows addresses.
std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

void FakeNetworkTools::addInterface(Link link) {
    if (link.address.empty()) {
        link.address = link.hardwareAddress;
    }
    removeInterface(link.device);
    identities_[link.device] = nextIdentity_++;
    links_.push_back(std::move(link));
}

void FakeNetworkTools::removeInterface(const std::string& device) {
    std::erase_if(links_, [&](const Link& l) { return l.device == device; });
    identities_.erase(device);
}

void FakeNetworkTools::renameInterface(const std::string& device, const std::string& newDevice) {
    auto* link = find(device);
    if (!link || newDevice == device) {
        return;
    }
    // A renamed device is still the same device.
    link->device = newDevice;
    identities_[newDevice] = identities_[device];
    identities_.erase(device);
}

void FakeNetworkTools::setCarrier(const std::string& device, bool carrier) {
    if (auto* link = find(device)) {
        link->carrier = carrier;
    }
}

void FakeNetworkTools::setUpBehindTheBack(const std::string& device, bool up) {
    if (auto* link = find(device)) {
        link->up = up;
    }
}

void FakeNetworkTools::setAddressBehindTheBack(const std::string& device,
                                               const std::string& address) {
    if (auto* link = find(device)) {
        link->address = lowerCase(address);
    }
}

void FakeNetworkTools::announceChange() {
    if (listener_) {
        listener_->linksMayHaveChanged();
    }
}

std::optional<FakeNetworkTools::Link> FakeNetworkTools::interface(const std::string& device) const {
    const auto it = std::find_if(links_.begin(), links_.end(),
                                 [&](const Link& l) { return l.device == device; });
    return it == links_.end() ? std::nullopt : std::optional<Link>(*it);
}

void FakeNetworkTools::setListingText(std::optional<std::string> text) {
    scripted_ = true;
    listingText_ = std::move(text);
}

void FakeNetworkTools::resetListingText() {
    scripted_ = false;
    listingText_.reset();
}

void FakeNetworkTools::refuseAddresses(const std::string& device, bool refuse) {
    if (refuse) {
        refusing_.insert(device);
    } else {
        refusing_.erase(device);
    }
}

std::optional<std::string> FakeNetworkTools::listAllHardwarePorts() {
    ++listingCount_;
    std::optional<std::string> text = listingText_;
    if (!scripted_) {
        std::vector<NetworkToolsText::HardwarePort> ports;
        for (const auto& link : links_) {
            ports.push_back({link.portName, link.device, link.hardwareAddress, link.usbLocation});
        }
        text = NetworkToolsText::hardwarePorts(ports);
    }
    if (afterListing_) {
        afterListing_();
    }
    return text;
}

std::optional<std::string> FakeNetworkTools::interfaceStatus(const std::string& name) {
    ++statusCount_;
    if (statusScripted_) {
        return statusText_;
    }
    const auto* link = find(name);
    if (!link) {
        return std::nullopt;
    }
    // A link that is down has no carrier, as on a real interface.
    return NetworkToolsText::interfaceStatus(
        {link->device, link->address, link->up, link->up && link->carrier, 1500});
}

bool FakeNetworkTools::setAddress(const std::string& name, const std::string& address,
                                  std::string* error) {
    operations_.push_back(name + " ether " + address);
    auto* link = find(name);
    if (!link) {
        return fail(error, "no such interface");
    }
    if (refusing_.count(name)) {
        return fail(error, "address refused");
    }
    link->address = lowerCase(address);
    return true;
}

bool FakeNetworkTools::setInterfaceUp(const std::string& name, bool up, std::string* error) {
    operations_.push_back(name + (up ? " up" : " down"));
    auto* link = find(name);
    if (!link) {
        return fail(error, "no such interface");
    }
    link->up = up;
    return true;
}

std::optional<std::uint64_t> FakeNetworkTools::interfaceIdentity(const std::string& name) {
    const auto it = identities_.find(name);
    return it == identities_.end() ? std::nullopt : std::optional<std::uint64_t>(it->second);
}

FakeNetworkTools::Link* FakeNetworkTools::find(const std::string& device) {
    const auto it = std::find_if(links_.begin(), links_.end(),
                                 [&](const Link& l) { return l.device == device; });
    return it == links_.end() ? nullptr : &*it;
}

bool FakeNetworkTools::fail(std::string* error, const std::string& reason) {
    if (error) {
        *error = reason;
    }
    return false;
}

} // namespace moorline
