#pragma once

#include "platform/linux/LinkFacts.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct nl_sock;
struct rtnl_link;

namespace moorline {

// The rtnetlink calls of the network tools adapter, over libnl-route-3: list the links, read
// one, set its address, bring it up or down. Links are addressed by kernel name. Only the
// netlink fields of LinkFacts are filled in here (plus the permanent address, which comes from
// the driver's ethtool answer); the device facts come from sysfs.
class NetlinkRoute {
public:
    // The one call that changes a link in the kernel: rtnl_link_change(socket, original,
    // change, 0) unless a test puts a driver's behaviour in front of it. Returns 0 or a negative
    // libnl error.
    using LinkChange = std::function<int(nl_sock* socket, rtnl_link* original, rtnl_link* change)>;

    explicit NetlinkRoute(LinkChange change = {});
    ~NetlinkRoute();
    NetlinkRoute(const NetlinkRoute&) = delete;
    NetlinkRoute& operator=(const NetlinkRoute&) = delete;

    // False when the netlink socket could not be opened; every call then fails.
    bool isOpen() const { return socket_ != nullptr; }

    std::optional<std::vector<LinkFacts>> links(std::string* error);
    std::optional<LinkFacts> link(const std::string& kernelName, std::string* error);
    bool setAddress(const std::string& kernelName, const std::array<std::uint8_t, 6>& address,
                    std::string* error);
    bool setUp(const std::string& kernelName, bool up, std::string* error);

private:
    struct SocketDeleter {
        void operator()(nl_sock* socket) const;
    };
    std::string permanentAddress(const std::string& kernelName) const;

    std::unique_ptr<nl_sock, SocketDeleter> socket_;
    LinkChange change_;
    int ioctlSocket_ = -1;
};

} // namespace moorline
