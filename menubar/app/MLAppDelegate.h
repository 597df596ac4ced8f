#pragma once

#include "menubar/app/UpdateEnvironment.h"

#include <QObject>

#include <functional>
#include <memory>
#include <string>

namespace moorline {

class DistributedNotificationCenter;
class ImageLibrary;
class MLAboutWindowController;
class MLConfigurationManager;
class MLMainStatusItem;
class MLPaths;
class RVLocalizedStringManager;
class RunningApplications;
class ServiceManager;

// The tray application's launch and quit. It keeps a second copy from running, records in the
// settings that the application runs (the monitor does its dock work only then) and announces
// it, puts up the status item and its menu, opens the about window on request, and on quit
// records and announces that it no longer runs before it ends for this login; the exit item's
// Ctrl+Q does so too in any window of the program that has the focus.
class MLAppDelegate : public QObject {
public:
    static constexpr const char* kBundleIdentifier = "com.varnholt.Moorline";

    struct Environment {
        MLConfigurationManager& settings;
        MLPaths& paths;
        DistributedNotificationCenter& center;
        RunningApplications& applications;
        ServiceManager& serviceManager;
        const RVLocalizedStringManager& strings;
        ImageLibrary& images;
        std::string version;             // the running version
        std::function<void()> terminate; // ends the application
        // The update services, made on first use (at launch while updates are enabled, else
        // when the about window first needs them); none: no updates are offered.
        std::function<UpdateEnvironment()> updates = {};
    };

    explicit MLAppDelegate(Environment environment);
    ~MLAppDelegate() override;

    // The running application's delegate (null when there is none).
    static MLAppDelegate* sharedInstance();

    // Whether another process runs under the application's bundle identifier.
    bool isSelfOpened();
    void applicationDidFinishLaunching();
    void aboutMoorlineAction();
    // A window is closing: when it is the about window, it is forgotten, so that the next
    // about action builds a fresh one.
    void windowWillCloseNotificationAction(QObject* window);
    void quitAction();

    MLMainStatusItem* mainStatusItem() const { return mainStatusItem_.get(); }
    MLAboutWindowController* mainWindowController() const { return mainWindowController_.get(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void settingsWritten(bool written);
    void showSettingsAccessAlert();

    Environment env_;
    std::unique_ptr<MLMainStatusItem> mainStatusItem_;
    std::unique_ptr<MLAboutWindowController> mainWindowController_;
    bool reportedSettingsAccess_ = false;
};

} // namespace moorline
