#pragma once

#include "common/NotificationCenter.h"

#include <string>

namespace moorline {

// Posted (no object, no user info) on the reachability's center: once shortly after the
// notifier starts, then whenever the answer of isReachable() changes.
inline constexpr const char* kReachabilityChangedNotification = "kReachabilityChangedNotification";

// Whether this machine can reach the network: on Linux, a default route through an interface
// that is up.
class Reachability {
public:
    virtual ~Reachability() = default;

    virtual bool isReachable() = 0;
    // Starts watching; the first report follows from the event loop, never from inside this
    // call. False with the reason in error when changes cannot be watched.
    virtual bool startNotifier(std::string* error = nullptr) = 0;
    virtual NotificationCenter& notificationCenter() = 0;
};

} // namespace moorline
