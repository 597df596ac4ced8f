#pragma once

#include "menubar/app/StatusMenuEnvironment.h"
#include "menubar/rules/StatusMenuState.h"

#include <functional>
#include <memory>

class QAction;
class QKeyEvent;
class QMenu;

namespace moorline {

// Builds the status item's menu: the auto switch and MAC clone toggles, the about item and the
// exit item. Each time the menu opens, update() reads the settings and shows the state that
// follows from them; choosing a toggle writes the setting and announces the change.
class MLStatusMenu {
public:
    explicit MLStatusMenu(StatusMenuEnvironment environment);
    ~MLStatusMenu();
    MLStatusMenu(const MLStatusMenu&) = delete;
    MLStatusMenu& operator=(const MLStatusMenu&) = delete;

    QMenu& menu() const { return *menu_; }
    QAction& enableAutoSwitchItem() const { return *enableAutoSwitchItem_; }
    QAction& enableMacCloneItem() const { return *enableMacCloneItem_; }
    QAction& aboutItem() const { return *aboutItem_; }
    QAction& exitItem() const { return *exitItem_; }

    // Reloads the settings and sets every item; the state shown is kept in state().
    void update();
    const StatusMenuState& state() const { return state_; }

    void setAutoSwitchInteractive(bool usable, bool on);
    void setMacCloneInteractive(bool usable, bool on);

    void autoSwitchAction();
    void macCloneAction();
    // Until the application delegate takes the about and exit items over, they only log.
    void aboutMoorlineAction();
    void quitAction();

    // Whether the key is the exit item's shortcut (Ctrl+Q) while the menu shows that item: the
    // application quits on it in any of its windows, the open menu included.
    bool isExitShortcut(const QKeyEvent& key) const;

    // What choosing the item does from now on (nothing when action is empty).
    static void setItemAction(QAction& item, std::function<void()> action);

private:
    void setToggle(QAction& item, const StatusMenuState::Toggle& toggle,
                   std::function<void()> action);
    void toggle(const char* key);

    StatusMenuEnvironment env_;
    std::unique_ptr<QMenu> menu_;
    // Owned by the menu.
    QAction* enableAutoSwitchItem_;
    QAction* enableMacCloneItem_;
    QAction* aboutItem_;
    QAction* exitItem_;
    StatusMenuState state_;
};

} // namespace moorline
