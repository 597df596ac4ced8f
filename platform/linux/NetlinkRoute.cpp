#include "platform/linux/NetlinkRoute.h"

#include "platform/NetworkToolsText.h"

// glibc's net/if.h must come before the kernel headers that libnl pulls in.
#include <net/if.h>

#include <cstring>
#include <linux/ethtool.h>
#include <linux/if_arp.h>
#include <linux/sockios.h>
#include <netlink/errno.h>
#include <netlink/route/link.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace moorline {

namespace {

struct LinkPut {
    void operator()(rtnl_link* link) const { rtnl_link_put(link); }
};
using LinkPtr = std::unique_ptr<rtnl_link, LinkPut>;

struct CachePut {
    void operator()(nl_cache* cache) const { nl_cache_free(cache); }
};

struct AddrPut {
    void operator()(nl_addr* addr) const { nl_addr_put(addr); }
};

bool failed(std::string* error, const std::string& what, int code) {
    if (error) {
        *error = what + ": " + nl_geterror(code);
    }
    return false;
}

std::string addressOf(nl_addr* addr) {
    if (!addr || nl_addr_get_len(addr) == 0) {
        return {};
    }
    return NetworkToolsText::colonAddress(
        static_cast<const unsigned char*>(nl_addr_get_binary_addr(addr)), nl_addr_get_len(addr));
}

LinkFacts factsOf(rtnl_link* link) {
    LinkFacts facts;
    facts.ifindex = rtnl_link_get_ifindex(link);
    const char* name = rtnl_link_get_name(link);
    facts.kernelName = name ? name : "";
    facts.ethernet = rtnl_link_get_arptype(link) == ARPHRD_ETHER;
    facts.address = addressOf(rtnl_link_get_addr(link));
    facts.up = (rtnl_link_get_flags(link) & IFF_UP) != 0;
    facts.carrier = rtnl_link_get_carrier(link) != 0;
    facts.mtu = rtnl_link_get_mtu(link);
    return facts;
}

} // namespace

void NetlinkRoute::SocketDeleter::operator()(nl_sock* socket) const {
    nl_socket_free(socket);
}

NetlinkRoute::NetlinkRoute(LinkChange change) : change_(std::move(change)) {
    if (!change_) {
        change_ = [](nl_sock* socket, rtnl_link* original, rtnl_link* changes) {
            return rtnl_link_change(socket, original, changes, 0);
        };
    }
    std::unique_ptr<nl_sock, SocketDeleter> socket(nl_socket_alloc());
    if (socket && nl_connect(socket.get(), NETLINK_ROUTE) == 0) {
        socket_ = std::move(socket);
    }
    ioctlSocket_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
}

NetlinkRoute::~NetlinkRoute() {
    if (ioctlSocket_ >= 0) {
        ::close(ioctlSocket_);
    }
}

std::optional<std::vector<LinkFacts>> NetlinkRoute::links(std::string* error) {
    if (!socket_) {
        failed(error, "netlink", -NLE_BAD_SOCK);
        return std::nullopt;
    }
    nl_cache* raw = nullptr;
    if (const int rc = rtnl_link_alloc_cache(socket_.get(), AF_UNSPEC, &raw); rc < 0) {
        failed(error, "listing links", rc);
        return std::nullopt;
    }
    std::unique_ptr<nl_cache, CachePut> cache(raw);
    std::vector<LinkFacts> links;
    for (nl_object* object = nl_cache_get_first(cache.get()); object;
         object = nl_cache_get_next(object)) {
        links.push_back(factsOf(reinterpret_cast<rtnl_link*>(object)));
        if (links.back().ethernet) {
            links.back().permanentAddress = permanentAddress(links.back().kernelName);
        }
    }
    return links;
}

std::optional<LinkFacts> NetlinkRoute::link(const std::string& kernelName, std::string* error) {
    if (!socket_) {
        failed(error, "netlink", -NLE_BAD_SOCK);
        return std::nullopt;
    }
    rtnl_link* raw = nullptr;
    if (const int rc = rtnl_link_get_kernel(socket_.get(), 0, kernelName.c_str(), &raw); rc < 0) {
        failed(error, kernelName, rc);
        return std::nullopt;
    }
    LinkPtr link(raw);
    return factsOf(link.get());
}

bool NetlinkRoute::setAddress(const std::string& kernelName,
                              const std::array<std::uint8_t, 6>& address, std::string* error) {
    if (!socket_) {
        return failed(error, "netlink", -NLE_BAD_SOCK);
    }
    rtnl_link* raw = nullptr;
    if (const int rc = rtnl_link_get_kernel(socket_.get(), 0, kernelName.c_str(), &raw); rc < 0) {
        return failed(error, kernelName, rc);
    }
    LinkPtr original(raw);
    LinkPtr change(rtnl_link_alloc());
    std::unique_ptr<nl_addr, AddrPut> addr(nl_addr_build(AF_LLC, address.data(), address.size()));
    if (!change || !addr) {
        return failed(error, kernelName, -NLE_NOMEM);
    }
    rtnl_link_set_addr(change.get(), addr.get());
    int rc = change_(socket_.get(), original.get(), change.get());
    // Many drivers take a new address only while the link is down; ifconfig's "ether" works
    // on a running interface, so the link is cycled for those.
    if (rc == -NLE_BUSY && (rtnl_link_get_flags(original.get()) & IFF_UP)) {
        if (setUp(kernelName, false, error)) {
            rc = change_(socket_.get(), original.get(), change.get());
            setUp(kernelName, true, nullptr);
        }
    }
    return rc < 0 ? failed(error, kernelName, rc) : true;
}

bool NetlinkRoute::setUp(const std::string& kernelName, bool up, std::string* error) {
    if (!socket_) {
        return failed(error, "netlink", -NLE_BAD_SOCK);
    }
    rtnl_link* raw = nullptr;
    if (const int rc = rtnl_link_get_kernel(socket_.get(), 0, kernelName.c_str(), &raw); rc < 0) {
        return failed(error, kernelName, rc);
    }
    LinkPtr original(raw);
    LinkPtr change(rtnl_link_alloc());
    if (!change) {
        return failed(error, kernelName, -NLE_NOMEM);
    }
    if (up) {
        rtnl_link_set_flags(change.get(), IFF_UP);
    } else {
        rtnl_link_unset_flags(change.get(), IFF_UP);
    }
    const int rc = change_(socket_.get(), original.get(), change.get());
    return rc < 0 ? failed(error, kernelName, rc) : true;
}

std::string NetlinkRoute::permanentAddress(const std::string& kernelName) const {
    if (ioctlSocket_ < 0 || kernelName.size() >= IFNAMSIZ) {
        return {};
    }
    // The driver writes up to `size` address bytes after the header.
    alignas(ethtool_perm_addr) unsigned char buffer[sizeof(ethtool_perm_addr) + 32] = {};
    auto* request = reinterpret_cast<ethtool_perm_addr*>(buffer);
    request->cmd = ETHTOOL_GPERMADDR;
    request->size = sizeof buffer - sizeof(ethtool_perm_addr);
    ifreq ifr{};
    std::memcpy(ifr.ifr_name, kernelName.c_str(), kernelName.size());
    ifr.ifr_data = reinterpret_cast<char*>(buffer);
    if (::ioctl(ioctlSocket_, SIOCETHTOOL, &ifr) != 0 || request->size != 6) {
        return {};
    }
    const unsigned char* bytes = buffer + sizeof(ethtool_perm_addr);
    bool allZero = true;
    for (std::size_t i = 0; i < 6; ++i) {
        allZero = allZero && bytes[i] == 0;
    }
    return allZero ? std::string() : NetworkToolsText::colonAddress(bytes, 6);
}

} // namespace moorline
