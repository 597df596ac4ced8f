#pragma once

#include "platform/Workspace.h"

namespace moorline {

// The workspace of a program in the user's desktop session: files are opened with xdg-open,
// which hands them to the application the desktop chose for their kind. Sleep and wake are
// not watched (the tray application has no use for them).
class DesktopWorkspace : public Workspace {
public:
    NotificationCenter& notificationCenter() override { return center_; }
    // xdg-open with the path as its one argument, no shell; not waited for.
    bool openFile(const std::string& path, std::string* error) override;

private:
    NotificationCenter center_;
};

} // namespace moorline
