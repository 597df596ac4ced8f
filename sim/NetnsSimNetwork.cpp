#include "sim/NetnsSimNetwork.h"

#include "common/Json.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <net/if.h>
#include <netlink/route/link.h>
#include <netlink/route/link/veth.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace moorline {

namespace {

struct LinkPut {
    void operator()(rtnl_link* link) const { rtnl_link_put(link); }
};
using LinkPtr = std::unique_ptr<rtnl_link, LinkPut>;

bool fail(std::string* error, const std::string& reason) {
    if (error)
        *error = reason;
    return false;
}

std::string peerOf(const std::string& name) {
    return name + "p";
}

LinkPtr kernelLink(nl_sock* socket, const std::string& name) {
    rtnl_link* link = nullptr;
    if (rtnl_link_get_kernel(socket, 0, name.c_str(), &link) != 0)
        return nullptr;
    return LinkPtr(link);
}

} // namespace

bool NetnsSimNetwork::enterPrivateNamespace(std::string* error) {
    if (::unshare(CLONE_NEWNET | CLONE_NEWNS) != 0)
        return fail(error,
                    std::string("cannot create a network namespace: ") + std::strerror(errno));
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("sysfs", "/sys", "sysfs", 0, nullptr) != 0)
        return fail(error, std::string("cannot remount /sys: ") + std::strerror(errno));
    return true;
}

std::unique_ptr<NetnsSimNetwork> NetnsSimNetwork::create(Scenario::Link wifi,
                                                         Scenario::Link adapter,
                                                         const std::string& dataDirectory,
                                                         std::string* error) {
    // The port names come from the override file, since veth links have no hardware facts.
    Json overrides = Json::object();
    overrides[wifi.device] = wifi.port;
    overrides[adapter.device] = adapter.port;
    std::ofstream(dataDirectory + "/" + LinuxNetworkTools::kOverrideFileName)
        << overrides.dump(2) << "\n";

    std::unique_ptr<NetnsSimNetwork> network(
        new NetnsSimNetwork(std::move(wifi), std::move(adapter), dataDirectory));
    if (!network->socket_ || nl_connect(network->socket_, NETLINK_ROUTE) != 0) {
        fail(error, "cannot open a netlink socket");
        return nullptr;
    }
    if (!network->addVeth(network->wifi_, error) ||
        !network->setUp(peerOf(network->wifi_.device), true, error))
        return nullptr;
    return network;
}

NetnsSimNetwork::NetnsSimNetwork(Scenario::Link wifi, Scenario::Link adapter,
                                 const std::string& dataDirectory)
    : wifi_(std::move(wifi)), adapter_(std::move(adapter)), socket_(nl_socket_alloc()),
      dataDirectory_(dataDirectory) {
    tools_.emplace(dataDirectory_);
}

void NetnsSimNetwork::restartTools() {
    tools_.emplace(dataDirectory_);
    if (networkManager_)
        tools_->useNetworkManager(*networkManager_, recordDirectory_);
}

void NetnsSimNetwork::useNetworkManager(NetworkManagerBus& bus, std::string recordDirectory) {
    networkManager_ = &bus;
    recordDirectory_ = std::move(recordDirectory);
    tools_->useNetworkManager(bus, recordDirectory_);
}

NetnsSimNetwork::~NetnsSimNetwork() {
    if (socket_)
        nl_socket_free(socket_);
}

bool NetnsSimNetwork::addVeth(const Scenario::Link& link, std::string* error) {
    const std::string peer = peerOf(link.device);
    int rc = rtnl_link_veth_add(socket_, link.device.c_str(), peer.c_str(), ::getpid());
    if (rc != 0)
        return fail(error, "veth " + link.device + ": " + nl_geterror(rc));
    nl_addr* address = nullptr;
    if (nl_addr_parse(link.address.c_str(), AF_LLC, &address) != 0)
        return fail(error, "not a hardware address: " + link.address);
    LinkPtr changes(rtnl_link_alloc());
    rtnl_link_set_addr(changes.get(), address);
    nl_addr_put(address);
    const auto original = kernelLink(socket_, link.device);
    if (!original)
        return fail(error, link.device + " vanished");
    rc = rtnl_link_change(socket_, original.get(), changes.get(), 0);
    if (rc != 0)
        return fail(error, link.device + ": " + nl_geterror(rc));
    return setUp(link.device, true, error);
}

bool NetnsSimNetwork::setUp(const std::string& name, bool up, std::string* error) {
    const auto original = kernelLink(socket_, name);
    if (!original)
        return fail(error, "no link " + name);
    LinkPtr changes(rtnl_link_alloc());
    if (up)
        rtnl_link_set_flags(changes.get(), IFF_UP);
    else
        rtnl_link_unset_flags(changes.get(), IFF_UP);
    const int rc = rtnl_link_change(socket_, original.get(), changes.get(), 0);
    return rc == 0 || fail(error, name + ": " + nl_geterror(rc));
}

bool NetnsSimNetwork::plugAdapter(std::string* error) {
    return addVeth(adapter_, error); // its peer stays down: no link yet
}

bool NetnsSimNetwork::unplugAdapter(std::string* error) {
    const auto link = kernelLink(socket_, adapter_.device);
    if (!link)
        return fail(error, "the adapter is not plugged");
    const int rc = rtnl_link_delete(socket_, link.get()); // takes its peer with it
    return rc == 0 || fail(error, std::string("removing the adapter: ") + nl_geterror(rc));
}

bool NetnsSimNetwork::replugAdapter(std::string* error) {
    const auto peer = kernelLink(socket_, peerOf(adapter_.device));
    if (!peer)
        return fail(error, "the adapter is not plugged");
    const bool linked = (rtnl_link_get_flags(peer.get()) & IFF_UP) != 0;
    return unplugAdapter(error) && addVeth(adapter_, error) &&
           (!linked || setUp(peerOf(adapter_.device), true, error));
}

bool NetnsSimNetwork::setLink(bool up, std::string* error) {
    return setUp(peerOf(adapter_.device), up, error);
}

bool NetnsSimNetwork::bringWifiUpBehindTheBack(std::string* error) {
    return setUp(wifi_.device, true, error);
}

SimNetwork::State NetnsSimNetwork::state() {
    State state;
    if (const auto wifi = kernelLink(socket_, wifi_.device))
        state.wifiUp = (rtnl_link_get_flags(wifi.get()) & IFF_UP) != 0;
    if (const auto adapter = kernelLink(socket_, adapter_.device)) {
        char text[64] = "";
        if (nl_addr* address = rtnl_link_get_addr(adapter.get()))
            nl_addr2str(address, text, sizeof text);
        state.adapterAddress = text;
    }
    return state;
}

} // namespace moorline
