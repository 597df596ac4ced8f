#pragma once

#include "common/Notification.h"
#include "menubar/app/MLStatusMenu.h"
#include "menubar/app/StatusMenuEnvironment.h"
#include "platform/DistributedNotificationCenter.h"

#include <memory>
#include <optional>
#include <string>

class QSystemTrayIcon;

namespace moorline {

// The application's item in the system tray: its icon shows whether auto switch is on, and it
// carries the status menu. The icon follows every settings-change announcement, whichever
// program made it.
class MLMainStatusItem {
public:
    explicit MLMainStatusItem(StatusMenuEnvironment environment);
    ~MLMainStatusItem();
    MLMainStatusItem(const MLMainStatusItem&) = delete;
    MLMainStatusItem& operator=(const MLMainStatusItem&) = delete;

    void didChangeMainMenuOption(const Notification& notification);
    // Creates the tray item and the menu on first use, reloads the settings, sets the icon and
    // brings the menu up to date.
    void load();
    // The menu is about to open.
    void menuWillOpen();

    QSystemTrayIcon* statusItem() const { return statusItem_.get(); }
    MLStatusMenu* statusMenu() const { return statusMenu_.get(); }
    // The image the icon shows ("k_lock_blue", "k_lock_grey"); empty before the first load.
    const std::string& imageName() const { return imageName_; }

private:
    StatusMenuEnvironment env_;
    std::optional<DistributedNotificationCenter::Token> observer_;
    std::unique_ptr<MLStatusMenu> statusMenu_;
    std::unique_ptr<QSystemTrayIcon> statusItem_;
    std::string imageName_;
};

} // namespace moorline
