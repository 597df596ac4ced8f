#pragma once

#include "common/NotificationCenter.h"

namespace moorline {

// Names of the workspace's notifications, as observers see them.
inline constexpr const char* kWorkspaceWillSleepNotification = "NSWorkspaceWillSleepNotification";
inline constexpr const char* kWorkspaceDidWakeNotification = "NSWorkspaceDidWakeNotification";

// The desktop session around a program. For now it only tells when the machine is about to
// sleep and when it has woken up; running applications, quit requests and opening files
// belong here as well once a program needs them.
class Workspace {
public:
    virtual ~Workspace() = default;

    // The center on which the workspace posts its notifications (no object, no user info).
    // Posts happen on the thread that services the adapter, never in the middle of a caller's
    // own work on that thread.
    virtual NotificationCenter& notificationCenter() = 0;
};

} // namespace moorline
