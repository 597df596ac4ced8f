#include "platform/linux/NetlinkReachability.h"

#include "common/RVLog.h"
#include "platform/linux/RouteReachability.h"

#include <cerrno>
#include <cstring>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <poll.h>
#include <sys/socket.h>
#include <vector>

namespace moorline {

namespace {

FileDescriptor routeSocket(unsigned groups, int flags) {
    FileDescriptor socket(::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | flags, NETLINK_ROUTE));
    if (!socket.valid())
        return socket;
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    address.nl_groups = groups;
    if (::bind(socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return FileDescriptor();
    return socket;
}

// One dump request of type with a family header of headerSize bytes, read up to its end.
bool dump(int socket, std::uint16_t type, size_t headerSize, RouteReachability& facts,
          std::string* error) {
    struct {
        nlmsghdr header;
        std::uint8_t family[sizeof(ifinfomsg) > sizeof(rtmsg) ? sizeof(ifinfomsg) : sizeof(rtmsg)];
    } request{};
    request.header.nlmsg_len = NLMSG_LENGTH(headerSize);
    request.header.nlmsg_type = type;
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.header.nlmsg_seq = type;
    // The family byte leads both headers: AF_UNSPEC asks for every family.
    if (::send(socket, &request, request.header.nlmsg_len, 0) < 0) {
        if (error)
            *error = std::string("netlink: ") + std::strerror(errno);
        return false;
    }
    std::vector<std::uint8_t> buffer(32 * 1024);
    for (;;) {
        const ssize_t n = ::recv(socket, buffer.data(), buffer.size(), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (error)
                *error = std::string("netlink: ") + std::strerror(n < 0 ? errno : EPROTO);
            return false;
        }
        if (!facts.add(std::span(buffer.data(), size_t(n))))
            return true;
    }
}

} // namespace

std::optional<bool> NetlinkReachability::query(std::string* error) {
    FileDescriptor socket = routeSocket(0, 0);
    if (!socket.valid()) {
        if (error)
            *error = std::string("netlink: ") + std::strerror(errno);
        return std::nullopt;
    }
    RouteReachability facts;
    if (!dump(socket.get(), RTM_GETLINK, sizeof(ifinfomsg), facts, error) ||
        !dump(socket.get(), RTM_GETROUTE, sizeof(rtmsg), facts, error))
        return std::nullopt;
    return facts.reachable();
}

bool NetlinkReachability::isReachable() {
    std::string error;
    const auto reachable = query(&error);
    if (!reachable)
        RVLogWarn("Reachability: %s", error.c_str());
    return reachable.value_or(false);
}

bool NetlinkReachability::startNotifier(std::string* error) {
    if (events_.valid())
        return true;
    events_ = routeSocket(RTMGRP_LINK | RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_ROUTE, SOCK_NONBLOCK);
    if (!events_.valid()) {
        if (error)
            *error = std::string("netlink: ") + std::strerror(errno);
        return false;
    }
    firstReportPending_ = true;
    return true;
}

short NetlinkReachability::events() const {
    return events_.valid() ? POLLIN : 0;
}

void NetlinkReachability::process() {
    // The messages themselves are not needed: any change of links or routes means asking
    // again (a lost message, ENOBUFS, too).
    bool changed = false;
    std::uint8_t buffer[8192];
    while (events_.valid()) {
        const ssize_t n = ::recv(events_.get(), buffer, sizeof buffer, MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != ENOBUFS)
            break;
        if (n == 0)
            break;
        changed = true;
    }
    if (!changed && !firstReportPending_)
        return;
    const bool reachable = isReachable();
    if (!firstReportPending_ && reachable == lastReported_)
        return;
    firstReportPending_ = false;
    lastReported_ = reachable;
    center_.post({kReachabilityChangedNotification, {}, {}});
}

} // namespace moorline
