#pragma once

#include "platform/Workspace.h"

#include <string>
#include <vector>

namespace moorline {

// A workspace whose sleep and wake the test triggers; it records the files it is asked to open
// (and refuses them while refuseOpen is set).
class FakeWorkspace : public Workspace {
public:
    NotificationCenter& notificationCenter() override { return center_; }

    void sleep() { center_.post({kWorkspaceWillSleepNotification, {}, {}}); }
    void wake() { center_.post({kWorkspaceDidWakeNotification, {}, {}}); }

    bool openFile(const std::string& path, std::string* error) override {
        if (refuseOpen) {
            if (error)
                *error = "refused";
            return false;
        }
        opened.push_back(path);
        return true;
    }

    std::vector<std::string> opened;
    bool refuseOpen = false;

private:
    NotificationCenter center_;
};

} // namespace moorline
