#include "platform/linux/DrmChangeMonitor.h"

#include <linux/netlink.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace moorline {

DrmChangeMonitor::DrmChangeMonitor(std::function<void()> onChange)
    : onChange_(std::move(onChange)) {
    fd_ = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_KOBJECT_UEVENT);
    if (fd_ < 0)
        return;
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    address.nl_groups = 1; // kernel uevents
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

DrmChangeMonitor::~DrmChangeMonitor() {
    if (fd_ >= 0)
        ::close(fd_);
}

short DrmChangeMonitor::events() const {
    return POLLIN;
}

bool DrmChangeMonitor::isDrmEvent(std::string_view message) {
    size_t start = 0;
    while (start < message.size()) {
        size_t end = message.find('\0', start);
        if (end == std::string_view::npos)
            end = message.size();
        if (message.substr(start, end - start) == "SUBSYSTEM=drm")
            return true;
        start = end + 1;
    }
    return false;
}

void DrmChangeMonitor::process() {
    if (fd_ < 0)
        return;
    bool changed = false;
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        if (isDrmEvent(std::string_view(buffer, static_cast<size_t>(n))))
            changed = true;
    }
    // One rescan however many events arrived together.
    if (changed && onChange_)
        onChange_();
}

} // namespace moorline
