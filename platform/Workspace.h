#pragma once

#include "common/NotificationCenter.h"

#include <string>

namespace moorline {

// Names of the workspace's notifications, as observers see them.
inline constexpr const char* kWorkspaceWillSleepNotification = "NSWorkspaceWillSleepNotification";
inline constexpr const char* kWorkspaceDidWakeNotification = "NSWorkspaceDidWakeNotification";

// The desktop session around a program: it tells when the machine is about to sleep and when
// it has woken up, and opens files with the desktop's application for them.
class Workspace {
public:
    virtual ~Workspace() = default;

    // The center on which the workspace posts its notifications (no object, no user info).
    // Posts happen on the thread that services the adapter, never in the middle of a caller's
    // own work on that thread.
    virtual NotificationCenter& notificationCenter() = 0;

    // Hands a file to the desktop's application for its kind (a package to the software
    // installer, which then asks the user) without waiting for that application. False with
    // the reason in error when the file cannot be handed over. A workspace without a desktop
    // (a system service's) opens nothing.
    virtual bool openFile(const std::string& path, std::string* error) {
        (void)path;
        if (error)
            *error = "no desktop to open files with";
        return false;
    }
};

} // namespace moorline
