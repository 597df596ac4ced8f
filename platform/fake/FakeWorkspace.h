#pragma once

#include "platform/Workspace.h"

namespace moorline {

// A workspace whose sleep and wake the test triggers.
class FakeWorkspace : public Workspace {
public:
    NotificationCenter& notificationCenter() override { return center_; }

    void sleep() { center_.post({kWorkspaceWillSleepNotification, {}, {}}); }
    void wake() { center_.post({kWorkspaceDidWakeNotification, {}, {}}); }

private:
    NotificationCenter center_;
};

} // namespace moorline
