#include "menubar/app/MLStatusMenu.h"

#include "common/MLConfigurationManager.h"
#include "common/RVLocalizedStringManager.h"
#include "common/RVLog.h"
#include "common/SettingsKeys.h"
#include "menubar/app/ImageLibrary.h"
#include "menubar/rules/MenuOptionToggle.h"
#include "menubar/rules/MenuSettings.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>

namespace moorline {

MLStatusMenu::MLStatusMenu(StatusMenuEnvironment environment)
    : env_(std::move(environment)), menu_(std::make_unique<QMenu>()),
      enableAutoSwitchItem_(menu_->addAction(QString())),
      enableMacCloneItem_(menu_->addAction(QString())) {
    menu_->addSeparator();
    aboutItem_ =
        menu_->addAction(QString::fromStdString(env_.strings.localizedStringAtKey("ML007")));
    menu_->addSeparator();
    exitItem_ =
        menu_->addAction(QString::fromStdString(env_.strings.localizedStringAtKey("ML008")));
    exitItem_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    setItemAction(*aboutItem_, [this] { aboutMoorlineAction(); });
    setItemAction(*exitItem_, [this] { quitAction(); });
}

MLStatusMenu::~MLStatusMenu() = default;

void MLStatusMenu::setItemAction(QAction& item, std::function<void()> action) {
    QObject::disconnect(&item, &QAction::triggered, nullptr, nullptr);
    if (action)
        QObject::connect(&item, &QAction::triggered, &item, [action] { action(); });
}

bool MLStatusMenu::isExitShortcut(const QKeyEvent& key) const {
    return !key.isAutoRepeat() && menu_->actions().contains(exitItem_) &&
           QKeySequence(key.keyCombination()) == exitItem_->shortcut();
}

void MLStatusMenu::update() {
    env_.settings.reload();
    state_ = StatusMenuState::from(MenuSettings::read(env_.settings), env_.strings);
    const bool present = menu_->actions().contains(exitItem_);
    if (state_.exitPresent && !present)
        menu_->addAction(exitItem_);
    else if (!state_.exitPresent && present)
        menu_->removeAction(exitItem_);
    setAutoSwitchInteractive(state_.autoSwitch.usable, state_.autoSwitch.on);
    setMacCloneInteractive(state_.macClone.usable, state_.macClone.on);
}

void MLStatusMenu::setAutoSwitchInteractive(bool usable, bool on) {
    state_.autoSwitch = StatusMenuState::autoSwitchToggle(usable, on, env_.strings);
    setToggle(*enableAutoSwitchItem_, state_.autoSwitch, [this] { autoSwitchAction(); });
}

void MLStatusMenu::setMacCloneInteractive(bool usable, bool on) {
    state_.macClone = StatusMenuState::macCloneToggle(usable, on, env_.strings);
    setToggle(*enableMacCloneItem_, state_.macClone, [this] { macCloneAction(); });
}

void MLStatusMenu::setToggle(QAction& item, const StatusMenuState::Toggle& toggle,
                             std::function<void()> action) {
    item.setEnabled(toggle.usable);
    setItemAction(item, toggle.usable ? std::move(action) : nullptr);
    item.setText(QString::fromStdString(toggle.title));
    item.setIcon(env_.images.imageNamed(toggle.image()));
}

void MLStatusMenu::autoSwitchAction() {
    toggle(kEnableAutoSwitch);
}

void MLStatusMenu::macCloneAction() {
    toggle(kEnableMacClone);
}

void MLStatusMenu::toggle(const char* key) {
    const bool written = MenuOptionToggle(env_.settings, env_.center).toggle(key);
    if (env_.settingsWritten)
        env_.settingsWritten(written);
}

void MLStatusMenu::aboutMoorlineAction() {
    RVLogDebug("Will be over writen.");
}

void MLStatusMenu::quitAction() {
    RVLogDebug("Will be over writen.");
}

} // namespace moorline
