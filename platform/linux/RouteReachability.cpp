#include "platform/linux/RouteReachability.h"

#include <cstring>
#include <linux/if.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>

namespace moorline {

namespace {

template <typename T> bool readAt(std::span<const std::uint8_t> bytes, size_t offset, T& value) {
    if (offset > bytes.size() || bytes.size() - offset < sizeof(T))
        return false;
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return true;
}

// Calls visit(type, payload) for each attribute in bytes.
template <typename Visit> void attributes(std::span<const std::uint8_t> bytes, Visit visit) {
    size_t offset = 0;
    rtattr attribute{};
    while (readAt(bytes, offset, attribute)) {
        if (attribute.rta_len < sizeof(rtattr) || attribute.rta_len > bytes.size() - offset)
            return;
        visit(attribute.rta_type & NLA_TYPE_MASK,
              bytes.subspan(offset + RTA_LENGTH(0), attribute.rta_len - RTA_LENGTH(0)));
        offset += RTA_ALIGN(attribute.rta_len);
    }
}

void addRoute(std::span<const std::uint8_t> payload, std::vector<int>& interfaces) {
    rtmsg route{};
    if (!readAt(payload, 0, route))
        return;
    if (route.rtm_dst_len != 0 || route.rtm_type != RTN_UNICAST)
        return;
    unsigned table = route.rtm_table;
    std::vector<int> found;
    const auto rest = payload.subspan(std::min(payload.size(), size_t(NLMSG_ALIGN(sizeof route))));
    attributes(rest, [&](unsigned type, std::span<const std::uint8_t> value) {
        std::uint32_t number = 0;
        if (type == RTA_TABLE && readAt(value, 0, number))
            table = number;
        else if (type == RTA_OIF && readAt(value, 0, number))
            found.push_back(int(number));
        else if (type == RTA_MULTIPATH) {
            size_t offset = 0;
            rtnexthop hop{};
            while (readAt(value, offset, hop) && hop.rtnh_len >= sizeof hop) {
                found.push_back(hop.rtnh_ifindex);
                offset += RTNH_ALIGN(hop.rtnh_len);
            }
        }
    });
    if (table == RT_TABLE_MAIN)
        interfaces.insert(interfaces.end(), found.begin(), found.end());
}

} // namespace

bool RouteReachability::add(std::span<const std::uint8_t> messages) {
    size_t offset = 0;
    nlmsghdr header{};
    while (readAt(messages, offset, header)) {
        if (header.nlmsg_len < sizeof header || header.nlmsg_len > messages.size() - offset)
            return true;
        const auto payload =
            messages.subspan(offset + NLMSG_HDRLEN,
                             header.nlmsg_len - std::min<size_t>(header.nlmsg_len, NLMSG_HDRLEN));
        switch (header.nlmsg_type) {
        case NLMSG_DONE:
        case NLMSG_ERROR:
            return false;
        case RTM_NEWLINK: {
            ifinfomsg link{};
            if (readAt(payload, 0, link))
                linkFlags_[link.ifi_index] = link.ifi_flags;
            break;
        }
        case RTM_NEWROUTE:
            addRoute(payload, defaultRouteInterfaces_);
            break;
        default:
            break;
        }
        offset += NLMSG_ALIGN(header.nlmsg_len);
    }
    return true;
}

bool RouteReachability::reachable() const {
    for (int index : defaultRouteInterfaces_) {
        const auto link = linkFlags_.find(index);
        if (link == linkFlags_.end())
            continue;
        const unsigned flags = link->second;
        if ((flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK))
            return true;
    }
    return false;
}

} // namespace moorline
