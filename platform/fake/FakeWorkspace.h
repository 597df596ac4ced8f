#pragma once

#include "platform/Workspace.h"

#include <string>
#include <vector>

namespace moorline {

// A workspace whose sleep and wake the test triggers; it records the files it is asked to open.
class FakeWorkspace : public Workspace {
public:
    NotificationCenter& notificationCenter() override { return center_; }

    void sleep() { center_.post({kWorkspaceWillSleepNotification, {}, {}}); }
    void wake() { center_.post({kWorkspaceDidWakeNotification, {}, {}}); }

    bool openFile(const std::string& path, std::string*) override {
        opened.push_back(path);
        return true;
    }

    std::vector<std::string> opened;

private:
    NotificationCenter center_;
};

} // namespace moorline
