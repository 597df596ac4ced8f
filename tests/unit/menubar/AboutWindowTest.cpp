// The about window's update state and its update button's whole sequence, against an update
// client whose answers the test gives; alerts are answered as they come up.
#include "common/NotificationCenter.h"
#include "common/NotificationNames.h"
#include "common/SettingsKeys.h"
#include "menubar/app/MLAboutViewController.h"
#include "menubar/app/MLAboutWindowController.h"
#include "menubar/app/MLAlertButton.h"
#include "menubar/app/MLProgressView.h"
#include "menubar/app/MLProgressViewController.h"
#include "menubar/app/MLProgressWindow.h"
#include "menubar/app/MLProgressWindowController.h"
#include "menubar/app/MLRoundButton.h"
#include "menubar/app/MLTextField.h"
#include "menubar/app/MLWindow.h"
#include "menubar/app/ThemeFonts.h"
#include "menubar/rules/MLInstallPaths.h"
#include "menubar/rules/MLVersionManager.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeDistributedNotificationCenter.h"
#include "platform/fake/FakeReachability.h"
#include "platform/fake/FakeWorkspace.h"
#include "tests/support/AboutWindowDriver.h"
#include "tests/support/TestZip.h"
#include "tests/support/WidgetLookup.h"
#include "tests/unit/menubar/MenubarFixture.h"
#include "tests/unit/updates/FakeUpdateServerClient.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <deque>
#include <filesystem>

namespace moorline {
namespace {

namespace fs = std::filesystem;

class AboutWindow : public test::MenubarFixture {
protected:
    void SetUp() override {
        setUpgradeEnabled(true);
        fs::create_directories(installPaths.tmpDirectory());
    }
    void TearDown() override {
        about.close();
        MenubarFixture::TearDown();
    }

    void setUpgradeEnabled(bool enabled) {
        settings.reload();
        settings.setBool(enabled, kUserDefaultsKeyIsUpgradeEnable);
        settings.synchronize();
    }
    MLAboutViewController& open() {
        return about.open(
            {"9.9.9", strings, images, &settings, [this] {
                 return UpdateEnvironment{manager, localCenter, workspace, installPaths};
             }});
    }
    MLAboutViewController& view() { return about.view(); }
    void answer(const std::string& versionFile) {
        manager.takeAnswer(VersionFile::parse(versionFile));
        localCenter.post({kMLNotificationNameDidGetOnlineVersion, {}, {}});
    }
    void answerAlerts(std::deque<bool> clicks) { about.answerer.answer(std::move(clicks)); }
    void clickUpdate(std::deque<bool> answers = {}) { about.clickUpdate(std::move(answers)); }

    FakeClock clock;
    ClockTimer timers{clock};
    FakeReachability reachability;
    NotificationCenter localCenter;
    FakeDistributedNotificationCenter center;
    test::FakeUpdateServerClient client;
    MLVersionManager manager{{client, reachability, timers, localCenter, center, paths, "1.2.3"}};
    FakeWorkspace workspace;
    const MLInstallPaths installPaths{paths};
    test::AboutWindowDriver about;
    std::vector<std::string>& alerts = about.answerer.alerts;
    std::vector<bool>& progressShownWithAlert = about.answerer.progressShownWithAlert;
};

TEST_F(AboutWindow, TheUpdateLineAndButtonFollowTheSettingAndTheAnswer) {
    setUpgradeEnabled(false);
    open();
    EXPECT_EQ(view().versionLabel().text(), "Moorline 1.2.3") << "the version manager's";
    EXPECT_TRUE(view().updateAvailableTextField().isHidden());
    EXPECT_TRUE(view().updateButton().isHidden());
    answer("2.0.0");
    EXPECT_TRUE(view().updateAvailableTextField().isHidden()) << "updates are off";

    setUpgradeEnabled(true);
    open();
    EXPECT_FALSE(view().updateButton().isHidden());
    EXPECT_EQ(view().updateButton().textField().text(), "Update");
    struct Case {
        const char* online;
        bool shown;
        const char* text;
    } cases[] = {
        {"2.0.0", true, "Update available: Moorline 2.0.0"},
        {"1.2.10", true, "Update available: Moorline 1.2.10"},
        {"1.2.3", false, nullptr},
        {"1.2", false, nullptr},
        {"1.2.99999999999999", true, "Update available: \nMoorline 1.2.99999999999999"},
    };
    for (const auto& c : cases) {
        answer(c.online);
        EXPECT_EQ(view().updateAvailableTextField().isVisible(), c.shown) << c.online;
        if (c.text) {
            EXPECT_EQ(view().updateAvailableTextField().text(), c.text) << c.online;
        }
    }
    const QFont font = ThemeFonts::themeBoldFontSize(13);
    EXPECT_EQ(MLAboutViewController::updateLineText("Get Moorline xx.xx.xx", "2.0", font, 1000),
              "Get Moorline 2.0");
    EXPECT_EQ(MLAboutViewController::updateLineText("Get Moorline xx.xx.xx", "2.0", font, 20),
              "Get \nMoorline 2.0");
}

TEST(AboutWindowAlert, LongRunsWithoutASpaceGetBreakOpportunities) {
    const std::string zwsp = "\xE2\x80\x8B";
    struct Case {
        std::string message;
        std::string shown;
    } cases[] = {
        {"The update server did not answer.", "The update server did not answer."},
        {"a " + std::string(45, 'x'),
         "a " + std::string(20, 'x') + zwsp + std::string(20, 'x') + zwsp + std::string(5, 'x')},
        // Counted in characters, never inside one.
        {std::string(7, 'x') + "\xC3\xA9\xC3\xA9\xC3\xA9" + std::string(12, 'y'),
         std::string(7, 'x') + "\xC3\xA9\xC3\xA9\xC3\xA9" + std::string(10, 'y') + zwsp +
             std::string(2, 'y')},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MLAboutViewController::alertMessage(c.message), c.shown) << c.message;
}

TEST_F(AboutWindow, TheButtonChecksByHandAndSaysWhatItFound) {
    open();
    const std::string refused =
        "Update | The dock model database was not installed: MoorlinePatchMAC.zip is not signed "
        "by a trusted key.";
    const DownloadResult notSigned{
        "", DownloadResult::Error{-2, "MoorlinePatchMAC.zip is not signed by a trusted key."}};
    struct Case {
        const char* name;
        VersionCheck check;
        std::vector<std::string> alerts;
        std::optional<DownloadResult> database = std::nullopt; // how its download ends
    } cases[] = {
        {"up to date",
         {VersionFile::parse("1.2.3;https://h.test/a.deb"), {}, {}},
         {"Update | Moorline is up to date."}},
        {"blob not found",
         {{}, "The specified blob does not exist.", {}},
         {"Update | The specified blob does not exist."}},
        {"server down", {{}, {}, "Connection refused"}, {"Update | Connection refused"}},
        // The check ends with the database it found: a refused one is not "up to date".
        {"a newer database that is refused",
         {VersionFile::parse("1.2.3\n2030.01.01"), {}, {}},
         {refused},
         notSigned},
        {"a refused database and a newer suite",
         {VersionFile::parse("2.0.0;https://h.test/a.deb\n2030.01.01"), {}, {}},
         {refused,
          "Update | A new version of Moorline is available. Do you want to install it now?"},
         notSigned},
    };
    for (const auto& c : cases) {
        alerts.clear();
        clickUpdate();
        ASSERT_EQ(client.checks.size(), 1u) << c.name;
        EXPECT_FALSE(view().updateButton().userInteractiveEnabled()) << "waits for the answer";
        answerAlerts(std::deque<bool>(c.alerts.size(), false));
        client.answerCheck(c.check);
        if (c.database) {
            ASSERT_EQ(client.downloads.size(), 1u) << c.name;
            EXPECT_TRUE(alerts.empty()) << c.name << ": waits for the database";
            EXPECT_FALSE(view().updateButton().userInteractiveEnabled()) << c.name;
            client.finishDownload(*c.database);
        }
        EXPECT_EQ(alerts, c.alerts) << c.name;
        EXPECT_TRUE(view().updateButton().userInteractiveEnabled()) << c.name;
    }
    EXPECT_TRUE(client.downloads.empty());

    reachability.setReachable(false);
    alerts.clear();
    clickUpdate({false});
    EXPECT_EQ(alerts, std::vector<std::string>{
                          "Update | No network connection. Check your connection and try again."});
    EXPECT_TRUE(client.checks.empty()) << "the server is not asked";
}

TEST_F(AboutWindow, ADownloadShowsItsProgressAndCancelsWithoutAnAlert) {
    open();
    answer("2.0.0;https://h.test/moorline_2.0.0_amd64.deb");
    clickUpdate({true});
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].find("Do you want to install it now?"), std::string::npos) << alerts[0];
    ASSERT_EQ(client.downloads.size(), 1u);
    EXPECT_EQ(client.downloads[0].url, "https://h.test/moorline_2.0.0_amd64.deb");
    MLProgressWindowController* progress = view().progressWC();
    ASSERT_TRUE(progress);
    MLProgressWindow& progressWindow = progress->window();
    EXPECT_TRUE(progressWindow.isVisible());
    MLProgressViewController& content = progressWindow.contentViewController();
    EXPECT_EQ(content.titleTextField().text(), "Update");
    EXPECT_EQ(content.cancelButton().textField().text(), "Cancel");

    client.downloads[0].progress(0, -1); // the size is not known yet
    EXPECT_EQ(content.progressView().progress(), 0);
    EXPECT_TRUE(MLProgressView::filledRect(QRectF(0, 0, 104, 14), 0).isEmpty());
    client.downloads[0].progress(50, 200);
    EXPECT_EQ(content.progressTextField().text(), "25%");
    EXPECT_EQ(MLProgressView::filledRect(QRectF(0, 0, 104, 14), 0.25), QRectF(2, 2, 25, 10));

    alerts.clear();
    progressWindow.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&progressWindow));
    QTest::mouseClick(&content.cancelButton(), Qt::LeftButton);
    EXPECT_EQ(client.cancels, 1);
    EXPECT_FALSE(view().progressWC());
    QCoreApplication::processEvents();
    EXPECT_TRUE(alerts.empty()) << "a cancelled download shows nothing";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(workspace.opened.empty());
}

TEST_F(AboutWindow, APackageInASubfolderOfTheArchiveGoesToTheInstaller) {
    open();
    answer("2.0.0"); // no package URL: the server's standard package
    clickUpdate({true});
    ASSERT_EQ(client.downloads.size(), 1u);
    EXPECT_EQ(client.downloads[0].url, client.address().downloadPath());
    ASSERT_TRUE(view().progressWC());

    const std::string archive = root / "download/installMoorlineMAC.zip";
    fs::create_directories(root / "download");
    ASSERT_TRUE(test::writeZip(archive, {{"Moorline/", "", test::ZipEntry::Kind::Directory},
                                         {"Moorline/moorline_2.0.0_amd64.deb", "!<arch>\n"}}));
    client.finishDownload({archive, {}});
    ASSERT_EQ(workspace.opened.size(), 1u);
    EXPECT_EQ(fs::path(workspace.opened[0]).filename(), "moorline_2.0.0_amd64.deb");
    EXPECT_TRUE(fs::exists(workspace.opened[0])) << "left for the installer";
    EXPECT_FALSE(view().progressWC()) << "the progress window is gone";

    // A download that fails says why, once the progress window has gone.
    clickUpdate({true});
    ASSERT_EQ(client.downloads.size(), 1u);
    answerAlerts({false});
    client.finishDownload({"", DownloadResult::Error{404, "The server answered 404."}});
    ASSERT_EQ(alerts.size(), 3u);
    EXPECT_EQ(alerts.back(), "Update | The server answered 404.");
    EXPECT_FALSE(progressShownWithAlert.back());
    EXPECT_FALSE(view().progressWC());
}

} // namespace
} // namespace moorline
