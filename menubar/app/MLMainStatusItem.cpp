#include "menubar/app/MLMainStatusItem.h"

#include "common/MLConfigurationManager.h"
#include "common/NotificationNames.h"
#include "common/RVLog.h"
#include "menubar/app/ImageLibrary.h"
#include "menubar/rules/MenuSettings.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QSystemTrayIcon>

namespace moorline {

MLMainStatusItem::MLMainStatusItem(StatusMenuEnvironment environment)
    : env_(std::move(environment)) {
    observer_ = env_.center.addObserver(
        kMLNotificationNameDidChangedMainMenuOption,
        [this](const Notification& notification) { didChangeMainMenuOption(notification); });
}

MLMainStatusItem::~MLMainStatusItem() {
    if (observer_)
        env_.center.removeObserver(*observer_);
}

void MLMainStatusItem::didChangeMainMenuOption(const Notification&) {
    load();
}

void MLMainStatusItem::load() {
    if (!statusItem_) {
        statusMenu_ = std::make_unique<MLStatusMenu>(env_);
        statusItem_ = std::make_unique<QSystemTrayIcon>();
        QMenu& menu = statusMenu_->menu();
        QObject::connect(&menu, &QMenu::aboutToShow, &menu, [this] { menuWillOpen(); });
        statusItem_->setContextMenu(&menu);
        // A click on the icon opens the menu too, as a menu-bar item does. Only on X11, where a
        // menu can pop up at the pointer; elsewhere the tray host opens it itself.
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            QObject::connect(statusItem_.get(), &QSystemTrayIcon::activated, &menu,
                             [&menu](QSystemTrayIcon::ActivationReason reason) {
                                 if (reason == QSystemTrayIcon::Trigger)
                                     menu.popup(QCursor::pos());
                             });
        if (!QSystemTrayIcon::isSystemTrayAvailable())
            RVLogAlert("No system tray: Moorline's menu is not shown until a tray appears. "
                       "Moorline keeps running, so the dock monitor keeps working.");
    }
    env_.settings.reload();
    imageName_ = StatusMenuState::statusImage(MenuSettings::read(env_.settings));
    statusItem_->setIcon(env_.images.imageNamed(imageName_));
    statusItem_->setToolTip(QStringLiteral("Moorline"));
    statusItem_->show();
    // Trays that show the menu over D-Bus do not all say when they open it, so the menu they
    // hold is brought up to date with every change as well.
    statusMenu_->update();
}

void MLMainStatusItem::menuWillOpen() {
    statusMenu_->update();
}

} // namespace moorline
