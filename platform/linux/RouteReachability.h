#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <vector>

namespace moorline {

// What the kernel's link and route dumps say about reachability, decoded from rtnetlink
// messages alone (no socket here). Reachable: a default route of the main table (IPv4 or
// IPv6, unicast) leaves through an interface that is up and running and is not the loopback.
class RouteReachability {
public:
    // Takes in one buffer of rtnetlink messages (RTM_NEWLINK and RTM_NEWROUTE of a dump; other
    // messages and anything malformed are skipped). Returns false at NLMSG_DONE or NLMSG_ERROR,
    // true while the dump goes on.
    bool add(std::span<const std::uint8_t> messages);

    bool reachable() const;

    const std::map<int, unsigned>& linkFlags() const { return linkFlags_; }
    const std::vector<int>& defaultRouteInterfaces() const { return defaultRouteInterfaces_; }

private:
    std::map<int, unsigned> linkFlags_;
    std::vector<int> defaultRouteInterfaces_;
};

} // namespace moorline
