/*
 * Runs the tray program from launch to quit. Launch goes on only when no other copy is found, then
 * marks the application as launched in the settings, announces that, and builds the status item,
 * whose about and exit entries call back into this class. The launch write and the menu's writes
 * report their success to one handler, which logs failures and shows at most one access alert per
 * delegate. An application-wide event filter adds two more ways in: it notices the about window
 * closing and catches the exit shortcut.
 */
#include "menubar/app/MLAppDelegate.h"

#include "common/MLConfigurationManager.h"
#include "common/MLPaths.h"
#include "common/NotificationNames.h"
#include "common/RVLocalizedStringManager.h"
#include "common/RVLog.h"
#include "common/SettingsKeys.h"
#include "menubar/app/MLAboutWindowController.h"
#include "menubar/app/MLAlertViewController.h"
#include "menubar/app/MLMainStatusItem.h"
#include "menubar/app/ScreenPlacement.h"
#include "menubar/rules/SettingsAccessAlert.h"
#include "platform/DistributedNotificationCenter.h"
#include "platform/RunningApplications.h"
#include "platform/ServiceManager.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QTimer>

#include <syslog.h>
#include <unistd.h>

namespace moorline {

namespace {

// Not an owner: the constructor sets it and the destructor clears it, so that sharedInstance() can
// find the delegate.
MLAppDelegate* runningDelegate = nullptr;

} // namespace

MLAppDelegate::MLAppDelegate(Environment environment) : env_(std::move(environment)) {
    runningDelegate = this;
}

MLAppDelegate::~MLAppDelegate() {
    // A delegate made later has already taken over the pointer, so the end of an older one must
    // leave it alone.
    if (runningDelegate == this)
        runningDelegate = nullptr;
}

MLAppDelegate* MLAppDelegate::sharedInstance() {
    return runningDelegate;
}

bool MLAppDelegate::isSelfOpened() {
    const pid_t self = ::getpid();
    // This process may be listed too, so only a different pid counts: with our pid 100, the list
    // {100} gives false and {100, 200} gives true.
    for (pid_t pid : env_.applications.processIdentifiers(kBundleIdentifier))
        if (pid != self)
            return true;
    return false;
}

void MLAppDelegate::applicationDidFinishLaunching() {
    // Another copy runs: this one ends without touching anything.
    std::string error;
    // Registration is tried only when no other pid was found, so error is still empty after the
    // first test and the log line then ends without a colon.
    if (isSelfOpened() || !env_.applications.registerApplication(
                              kBundleIdentifier, [this] { quitAction(); }, &error)) {
        RVLogAlert("Moorline is already running%s%s", error.empty() ? "" : ": ", error.c_str());
        env_.terminate();
        return;
    }

    env_.settings.reload();
    env_.settings.setBool(true, kUserDefaultsKeyIsAppLaunched);
    // The result is kept until the end of launch, so that a failed write is reported once the
    // status item and its menu are in place.
    const bool written = env_.settings.synchronize();
    // Posted after the write, so that a listener which reloads the settings on this notification
    // can find the new value.
    env_.center.post(kMLNotificationNameDidChangedMainMenuOption);

    QCoreApplication::instance()->installEventFilter(this);

    // The version manager starts its automatic checks when it is made.
    if (env_.updates && env_.settings.boolForKey(kUserDefaultsKeyIsUpgradeEnable))
        env_.updates();

    mainStatusItem_ = std::make_unique<MLMainStatusItem>(
        StatusMenuEnvironment{env_.settings, env_.center, env_.strings, env_.images,
                              [this](bool menuWritten) { settingsWritten(menuWritten); }});
    // load() creates the menu; before it statusMenu() is null, so the item actions can be set only
    // afterwards.
    mainStatusItem_->load();

    MLStatusMenu& menu = *mainStatusItem_->statusMenu();
    MLStatusMenu::setItemAction(menu.aboutItem(), [this] { aboutMoorlineAction(); });
    MLStatusMenu::setItemAction(menu.exitItem(), [this] { quitAction(); });

    settingsWritten(written);
}

void MLAppDelegate::aboutMoorlineAction() {
    ::syslog(LOG_NOTICE, "About dialog is launched.");
    RVLogTagDebug(kRVLogTagMonitor, "%s", env_.strings.localizedStringAtKey("ML007").c_str());
    if (!mainWindowController_)
        mainWindowController_ =
            std::make_unique<MLAboutWindowController>(MLAboutViewController::Environment{
                env_.version, env_.strings, env_.images, &env_.settings, env_.updates});
    QWidget& window = *mainWindowController_;
    centerOnPrimaryScreen(window);
    // An about window that is already open may lie behind others, and show() alone would leave it
    // there.
    window.show();
    window.raise();
    window.activateWindow();
}

// A close event is only observed and goes on to its window. A key press that matches the exit
// shortcut is consumed, so the focused widget does not handle it too. The status item is tested
// for null because the filter is installed before that item exists.
bool MLAppDelegate::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Close && watched->isWidgetType())
        windowWillCloseNotificationAction(watched);
    // The exit item's shortcut: a tray menu's action has no window whose shortcuts Qt would
    // look at, so the key is caught here, in whichever window of the program has the focus.
    if (event->type() == QEvent::KeyPress && mainStatusItem_ &&
        mainStatusItem_->statusMenu()->isExitShortcut(*static_cast<QKeyEvent*>(event))) {
        quitAction();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void MLAppDelegate::windowWillCloseNotificationAction(QObject* window) {
    // Close events of other widgets arrive here as well, so the about window is told apart by its
    // address.
    if (!mainWindowController_ || window != mainWindowController_.get())
        return;
    // The window is in the middle of closing: it goes once its close has finished.
    mainWindowController_.release()->deleteLater();
}

// The flag is cleared and written before the announcement, so listeners that reload can see it,
// and terminating comes last because the earlier steps need the running program.
void MLAppDelegate::quitAction() {
    env_.settings.setBool(false, kUserDefaultsKeyIsAppLaunched);
    env_.settings.synchronize();
    env_.center.post(kMLNotificationNameDidChangedMainMenuOption);
    env_.serviceManager.unload(env_.paths.applicationPlistFile());
    env_.terminate();
}

void MLAppDelegate::settingsWritten(bool written) {
    if (written)
        return;
    if (!SettingsAccessAlert::isAccessProblem(env_.paths)) {
        // A failure with another cause is logged each time and raises no dialog; the once-only
        // flag covers access problems alone.
        RVLogAlert("The settings file could not be written");
        return;
    }
    if (reportedSettingsAccess_)
        return;
    // Set before the timer fires, so that further failed writes in the meantime do not queue a
    // second alert.
    reportedSettingsAccess_ = true;
    RVLogAlert("The settings cannot be written by this user; an administrator runs: %s",
               SettingsAccessAlert::command(SettingsAccessAlert::currentUserName()).c_str());
    // After the current action (launch or menu choice) has finished, so its steps stay in order.
    QTimer::singleShot(0, this, [this] { showSettingsAccessAlert(); });
}

void MLAppDelegate::showSettingsAccessAlert() {
    MLAlertViewController::showWithOKButtonAlertTitle(
        SettingsAccessAlert::title(env_.strings),
        SettingsAccessAlert::message(env_.strings, SettingsAccessAlert::currentUserName()),
        nullptr);
}

} // namespace moorline
