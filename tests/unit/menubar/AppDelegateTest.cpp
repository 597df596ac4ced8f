// The application delegate's launch, about window and quit, with in-process notifications so
// that the order of its steps can be watched.
#include "common/NotificationNames.h"
#include "common/SettingsKeys.h"
#include "menubar/app/MLAboutViewController.h"
#include "menubar/app/MLAboutWindowController.h"
#include "menubar/app/MLAlertButton.h"
#include "menubar/app/MLAlertViewController.h"
#include "menubar/app/MLAppDelegate.h"
#include "menubar/app/MLMainStatusItem.h"
#include "menubar/app/MLTextField.h"
#include "menubar/app/MLWindow.h"
#include "platform/fake/FakeDistributedNotificationCenter.h"
#include "platform/fake/FakeRunningApplications.h"
#include "platform/fake/FakeServiceManager.h"
#include "tests/support/WidgetLookup.h"
#include "tests/unit/menubar/MenubarFixture.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace moorline {
namespace {

class AppDelegate : public test::MenubarFixture {
protected:
    void SetUp() override {
        // What the world looks like each time the application announces a change.
        center.addObserver(
            kMLNotificationNameDidChangedMainMenuOption, [this](const Notification&) {
                steps.push_back(
                    std::string("post: launched ") +
                    (fileBool(kUserDefaultsKeyIsAppLaunched).value_or(false) ? "yes" : "no") +
                    (delegate.mainStatusItem() ? ", menu" : ", no menu"));
            });
    }

    FakeDistributedNotificationCenter center;
    FakeRunningApplications applications;
    FakeServiceManager serviceManager;
    std::vector<std::string> steps;
    MLAppDelegate delegate{{settings, paths, center, applications, serviceManager, strings, images,
                            "1.2.3", [this] { steps.push_back("terminate"); }}};
};

TEST_F(AppDelegate, LaunchRecordsAndAnnouncesTheRunBeforeTheMenuExists) {
    EXPECT_EQ(MLAppDelegate::sharedInstance(), &delegate);
    EXPECT_FALSE(delegate.isSelfOpened());
    delegate.applicationDidFinishLaunching();
    EXPECT_EQ(steps, (std::vector<std::string>{"post: launched yes, no menu"}));
    EXPECT_EQ(center.posts.front(),
              (Notification{kMLNotificationNameDidChangedMainMenuOption, {}, {}}));
    EXPECT_EQ(applications.processIdentifiers(MLAppDelegate::kBundleIdentifier),
              std::vector<pid_t>{::getpid()});
    EXPECT_FALSE(delegate.isSelfOpened()) << "its own registration is not another copy";

    ASSERT_TRUE(delegate.mainStatusItem());
    EXPECT_EQ(delegate.mainStatusItem()->imageName(), "k_lock_blue");
    // The about and exit items now run the delegate's actions.
    delegate.mainStatusItem()->statusMenu()->aboutItem().trigger();
    EXPECT_TRUE(delegate.mainWindowController());
}

TEST_F(AppDelegate, ASecondCopyEndsWithoutTouchingAnything) {
    applications.running[MLAppDelegate::kBundleIdentifier] = {::getpid() + 1};
    EXPECT_TRUE(delegate.isSelfOpened());
    delegate.applicationDidFinishLaunching();
    EXPECT_EQ(steps, std::vector<std::string>{"terminate"});
    EXPECT_TRUE(center.posts.empty());
    EXPECT_FALSE(delegate.mainStatusItem());
    EXPECT_FALSE(std::filesystem::exists(*paths.configurationFile())) << "no settings written";
}

TEST_F(AppDelegate, QuitRecordsAndAnnouncesTheEndBeforeItStopsTheAgent) {
    delegate.applicationDidFinishLaunching();
    steps.clear();
    delegate.quitAction();
    EXPECT_EQ(steps, (std::vector<std::string>{"post: launched no, menu", "terminate"}));
    EXPECT_EQ(serviceManager.unloaded(), std::vector<std::string>{paths.applicationPlistFile()});
    EXPECT_EQ(fileBool(kUserDefaultsKeyIsAppLaunched), false);
}

TEST_F(AppDelegate, AQuitRequestFromAnotherProgramRunsTheQuitSequence) {
    delegate.applicationDidFinishLaunching();
    steps.clear();
    applications.requestQuit(MLAppDelegate::kBundleIdentifier);
    EXPECT_EQ(steps, (std::vector<std::string>{"post: launched no, menu", "terminate"}));
    EXPECT_EQ(serviceManager.unloaded().size(), 1u);
}

// The menu shows Ctrl+Q on its exit item: the key quits from the program's windows (here the
// about window), and does nothing while the menu hides the item.
TEST_F(AppDelegate, CtrlQQuitsFromTheProgramsWindowsWhileTheMenuShowsExit) {
    delegate.applicationDidFinishLaunching();
    QAction& exit = delegate.mainStatusItem()->statusMenu()->exitItem();
    ASSERT_EQ(exit.shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    delegate.aboutMoorlineAction();
    QWidget* window = delegate.mainWindowController();
    ASSERT_TRUE(window);

    settings.setBool(false, kUserDefaultsKeyShowExit);
    settings.synchronize();
    delegate.mainStatusItem()->statusMenu()->update();
    steps.clear();
    QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(steps.empty()) << "no exit item, no shortcut";

    settings.setBool(true, kUserDefaultsKeyShowExit);
    settings.synchronize();
    delegate.mainStatusItem()->statusMenu()->update();
    QTest::keyClick(window, Qt::Key_Q);
    EXPECT_TRUE(steps.empty()) << "Q alone is a letter";
    QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(steps, (std::vector<std::string>{"post: launched no, menu", "terminate"}));
}

TEST_F(AppDelegate, OneAboutWindowAtATimeAndAFreshOneAfterClosing) {
    delegate.applicationDidFinishLaunching();
    delegate.aboutMoorlineAction();
    MLAboutWindowController* first = delegate.mainWindowController();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->windowTitle(), "About Moorline");
    EXPECT_EQ(first->contentViewController().versionLabel().text(), "Moorline 1.2.3");
    EXPECT_EQ(first->contentViewController().rightTextField().text(),
              QString::fromStdString(strings.localizedStringAtKey("ML031")));
    EXPECT_TRUE(first->contentViewController().findTextField().isHidden());

    delegate.aboutMoorlineAction();
    EXPECT_EQ(delegate.mainWindowController(), first);

    // Closing another window changes nothing.
    QWidget other;
    other.show();
    other.close();
    EXPECT_EQ(delegate.mainWindowController(), first);

    first->close();
    EXPECT_FALSE(delegate.mainWindowController());
    delegate.aboutMoorlineAction();
    EXPECT_TRUE(delegate.mainWindowController());
    EXPECT_TRUE(delegate.mainWindowController()->isVisible());
}

TEST_F(AppDelegate, UnwritableSettingsBringOneAlertNamingTheCommand) {
    // A file stands where the data directory belongs: nothing can be written there.
    paths.setCreateDirIfNotExist(false);
    const std::filesystem::path dataDirectory = *paths.configDirectory();
    paths.setCreateDirIfNotExist(true);
    std::filesystem::create_directories(dataDirectory.parent_path());
    std::ofstream(dataDirectory) << "not a directory";

    delegate.applicationDidFinishLaunching();
    EXPECT_TRUE(delegate.mainStatusItem()) << "the application goes on";

    // The alert comes once launching has finished; it is noted and answered.
    std::vector<std::string> alerts;
    QTimer::singleShot(0, [&] {
        auto* window = dynamic_cast<MLWindow*>(QApplication::activeModalWidget());
        ASSERT_TRUE(window);
        const auto fields = test::widgetsOf<MLTextField>(*window);
        alerts.push_back(fields.at(0)->text().toStdString() + " | " +
                         fields.at(1)->text().toStdString());
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        QTest::mouseClick(test::widgetsOf<MLAlertButton>(*window).at(0), Qt::LeftButton);
    });
    QCoreApplication::processEvents();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].find("Settings cannot be saved"), std::string::npos) << alerts[0];
    EXPECT_NE(alerts[0].find("sudo adduser"), std::string::npos) << alerts[0];
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "answered";

    // Later failures (a toggle) bring no second alert.
    delegate.mainStatusItem()->statusMenu()->macCloneAction();
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace
} // namespace moorline
