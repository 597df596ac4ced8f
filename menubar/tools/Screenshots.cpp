// moorline-screenshots [--language CODE] [--hidpi] OUTPUT_DIR: renders the tray application's
// menu in its states (under a panel with the tray icon), the settings-access alert, the about
// window with and without a newer version, the update alerts of the about window (a file not
// signed, no answer, a version file that is not one, a refused update.conf line), the download's
// progress window and the uninstaller's
// error alerts as PNG files for the documentation; one alert also as the X screen shows it
// without a compositor. Each menu is built by MLStatusMenu from a settings file in a temporary
// install root, exactly as the running program builds it. With --hidpi (run with
// QT_SCALE_FACTOR=2) only the about window is rendered, as about@2x. scripts/screenshots runs it
// under Xvfb.
#include "common/MLConfigurationManager.h"
#include "common/MLPaths.h"
#include "common/RVLocalizedStringManager.h"
#include "common/SettingsKeys.h"
#include "menubar/app/ImageLibrary.h"
#include "menubar/app/MLAboutViewController.h"
#include "menubar/app/MLAboutWindowController.h"
#include "menubar/app/MLAlertViewController.h"
#include "menubar/app/MLNetworkAPI.h"
#include "menubar/app/MLProgressWindow.h"
#include "menubar/app/MLProgressWindowController.h"
#include "menubar/app/MLStatusMenu.h"
#include "menubar/app/MLWindow.h"
#include "menubar/rules/MLInstallPaths.h"
#include "menubar/rules/MLVersionManager.h"
#include "menubar/rules/MenuSettings.h"
#include "menubar/rules/SettingsAccessAlert.h"
#include "menubar/rules/UpdateConfiguration.h"
#include "menubar/rules/UpdateServerAddress.h"
#include "menubar/rules/UpdateServerClient.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeDistributedNotificationCenter.h"
#include "platform/fake/FakeReachability.h"
#include "platform/fake/FakeWorkspace.h"
#include "platform/linux/LinuxStandardDirectories.h"
#include "uninstaller/UninstallErrorText.h"
#include "uninstaller/app/MessageBoxAlerts.h"

#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

using namespace moorline;

namespace {

// One menu picture: the file name without ".png" and the settings written before the menu is
// built. The map orders its keys by pointer, not by text, which does no harm as the order of
// setting them does not matter.
struct MenuShot {
    const char* file;
    std::map<const char*, bool> settings;
};

// The shots share one settings object and nothing sets a key back between them, so their order
// counts. The entry that hides Exit stands last; a shot added after it would have to set
// kUserDefaultsKeyShowExit itself.
const std::vector<MenuShot> kMenus = {
    {"menu-no-dock", {{kUserDefaultsKeyIsDockExists, false}}},
    {"menu-docked-auto-switch-on",
     {{kUserDefaultsKeyIsDockExists, true}, {kEnableAutoSwitch, true}, {kEnableMacClone, false}}},
    {"menu-docked-auto-switch-off",
     {{kUserDefaultsKeyIsDockExists, true}, {kEnableAutoSwitch, false}, {kEnableMacClone, false}}},
    {"menu-mac-clone-on",
     {{kUserDefaultsKeyIsDockExists, true}, {kEnableAutoSwitch, true}, {kEnableMacClone, true}}},
    {"menu-exit-hidden",
     {{kUserDefaultsKeyIsDockExists, true},
      {kEnableAutoSwitch, true},
      {kEnableMacClone, true},
      {kUserDefaultsKeyShowExit, false}}},
};

constexpr int kPanelHeight = 30;
constexpr int kTrayIconSize = 22;
constexpr int kMargin = 16;

// The menu as it drops from the tray icon of a dark panel.
QImage underPanel(const QPixmap& menu, const QIcon& trayIcon) {
    // Leaves a margin on both sides and 40 pixels more, so the panel reaches beyond the menu.
    const int width = menu.width() + 2 * kMargin + 40;
    const int height = kPanelHeight + menu.height() + kMargin;
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0xDF, 0xE3, 0xE8));
    QPainter painter(&image);
    painter.fillRect(0, 0, width, kPanelHeight, QColor(0x2B, 0x2B, 0x2F));
    const int iconX = width - kMargin - kTrayIconSize;
    painter.fillRect(iconX - 5, 0, kTrayIconSize + 10, kPanelHeight, QColor(0x45, 0x45, 0x4A));
    painter.drawPixmap(iconX, (kPanelHeight - kTrayIconSize) / 2,
                       trayIcon.pixmap(kTrayIconSize, kTrayIconSize));
    // Aligns the menu's right edge with that of the highlight behind the icon. For a menu 200
    // wide, the image is 272 wide, iconX is 234 and menuX is 61; menu and highlight both end at
    // 261.
    const int menuX = iconX + kTrayIconSize + 5 - menu.width();
    // Four faint rectangles, each shifted one pixel further, overlap most next to the menu, so the
    // shadow fades outwards. The menu is drawn afterwards and covers their inner part.
    for (int shadow = 1; shadow <= 4; ++shadow)
        painter.fillRect(menuX + shadow, kPanelHeight + shadow, menu.width(), menu.height(),
                         QColor(0, 0, 0, 14));
    painter.drawPixmap(menuX, kPanelHeight, menu);
    return image;
}

// The about window is shown with answers given here; nothing is asked of a server.
class NoServer : public UpdateServerClient {
public:
    const UpdateServerAddress& address() const override { return address_; }
    // Drops the completion without calling it, so no answer can arrive while a window is being
    // rendered.
    void checkVersionCompleteBlock(CheckCompletion) override {}
    void downloadFromURL(const std::string&, const std::optional<std::string>&, Progress,
                         DownloadCompletion) override {}
    void cancelDownload() override {}

private:
    // A member because address() returns a reference. The ".invalid" top-level domain is reserved
    // and does not resolve.
    UpdateServerAddress address_{"https://updates.invalid"};
};

// Prints the path of each picture written. A failure is reported and returned, and the caller
// decides whether to go on.
bool save(const QImage& image, const std::string& directory, const char* name) {
    const std::string path = directory + "/" + name + ".png";
    if (!image.save(QString::fromStdString(path))) {
        std::fprintf(stderr, "moorline-screenshots: cannot write %s\n", path.c_str());
        return false;
    }
    std::printf("%s\n", path.c_str());
    return true;
}

// The window as the X screen shows it over a light background: without a compositor, what the
// window leaves transparent is drawn black unless its mask cuts it away.
QImage onScreen(QWidget& window) {
    QWidget backdrop(nullptr, Qt::Window | Qt::FramelessWindowHint);
    QPalette palette = backdrop.palette();
    palette.setColor(QPalette::Window, QColor(0xDF, 0xE3, 0xE8));
    backdrop.setPalette(palette);
    backdrop.setAutoFillBackground(true);
    // Leaves kMargin of backdrop on each side: a window of 300 by 160 gives an area of 332 by 192,
    // with the window placed at (56, 56).
    const QRect area(40, 40, window.width() + 2 * kMargin, window.height() + 2 * kMargin);
    backdrop.setGeometry(area);
    backdrop.show();
    window.move(area.topLeft() + QPoint(kMargin, kMargin));
    window.show();
    // Both are top-level windows, so the window has to be raised above the backdrop shown just
    // before it.
    window.raise();
    (void)QTest::qWaitForWindowExposed(&window);
    // An exposed window need not have its final content on the screen yet; the wait keeps events
    // running while it is painted.
    QTest::qWait(300);
    QScreen* screen = window.screen();
    // Window 0 stands for the whole screen, so this takes the pixels as displayed, backdrop
    // included. QWidget::grab would render the widget by itself and miss the effect of the mask.
    return screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
}

// An alert of the uninstaller after its script failed the given way.
QImage uninstallerAlert(const RVLocalizedStringManager& strings, ScriptRunner::Failure failure) {
    // Used only as text for the message; nothing is run here, and the failed result is made up
    // below.
    const std::string script = "/usr/libexec/moorline/uninstall";
    ScriptRunner::Result result;
    result.failure = failure;
    if (failure == ScriptRunner::Failure::ProgramMissing)
        result.program = script;
    const UninstallerAlerts::Alert alert{strings.localizedStringAtKey("ML032"),
                                         UninstallErrorText::of(result, script, strings),
                                         {strings.localizedStringAtKey("ML036")}};
    // Required by messageBox as an argument; the picture makes no use of it.
    std::vector<QPushButton*> buttons;
    const auto box = MessageBoxAlerts::messageBox(alert, buttons);
    box->show();
    (void)QTest::qWaitForWindowExposed(box.get());
    return box->grab().toImage();
}

} // namespace

int main(int argc, char** argv) {
    std::string output;
    bool hidpi = false;
    // An option that is unknown, a "--language" without a value after it and a second directory
    // all end in the usage message, because the directory is taken only once and may not begin
    // with "--".
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--hidpi") {
            hidpi = true;
        } else if (argument == "--language" && i + 1 < argc) {
            // Read by the string manager when it is first used.
            ::setenv("LANGUAGE", argv[++i], 1);
            ::setenv("LANG", "en_US.UTF-8", 1);
            ::unsetenv("LC_ALL");
            ::unsetenv("LC_MESSAGES");
        } else if (output.empty() && argument.rfind("--", 0) != 0) {
            output = argument;
        } else {
            std::fprintf(stderr,
                         "usage: moorline-screenshots [--language CODE] [--hidpi] OUTPUT_DIR\n");
            return 2;
        }
    }
    if (output.empty()) {
        std::fprintf(stderr,
                     "usage: moorline-screenshots [--language CODE] [--hidpi] OUTPUT_DIR\n");
        return 2;
    }
    // Creates missing parents too and leaves an existing directory as it is.
    std::filesystem::create_directories(output);

    // Built after the options are read, so the language variables are already set, and before the
    // first widget or pixmap, which need it.
    QApplication application(argc, argv);
    // mkdtemp replaces the six X in place, so root holds the real path afterwards and must not be
    // const.
    std::string root = (std::filesystem::temp_directory_path() / "moorline-shots-XXXXXX").string();
    if (!::mkdtemp(root.data())) {
        std::fprintf(stderr, "moorline-screenshots: no temporary directory\n");
        return 1;
    }
    // The layout under the temporary root is the shared one too (images, strings).
    const LinuxStandardDirectories directories(root, "/home/moorline/.local/share");
    // Has to come before the first sharedInstance() below, so that settings are read and written
    // under the temporary root and not in the real installation.
    MLPaths::setSharedDirectories(directories);
    // Each call is written "save(...) && ok", with save first, so that an earlier failure does not
    // skip the later pictures.
    bool ok = true;
    {
        // This block ends before the temporary root is removed, so the objects that work with
        // files in it are gone by then.
        MLPaths& paths = MLPaths::sharedInstance();
        MLConfigurationManager settings(paths, MLConfigurationManager::Variant::Full);
        FakeDistributedNotificationCenter center;
        const RVLocalizedStringManager& strings = RVLocalizedStringManager::sharedInstance();
        ImageLibrary menuImages(ImageLibrary::defaultDirectory(), false);
        // Used only for the tray icon on the dark panel; the menus and windows take their images
        // from menuImages.
        ImageLibrary panelImages(ImageLibrary::defaultDirectory(), true);

        // With --hidpi the list is empty and no menu is rendered.
        for (const MenuShot& shot : hidpi ? std::vector<MenuShot>{} : kMenus) {
            settings.reload();
            for (const auto& [key, value] : shot.settings)
                settings.setBool(value, key);
            // The values have to be in place before the menu is built and updated from the same
            // settings object.
            settings.synchronize();
            MLStatusMenu menu({settings, center, strings, menuImages, {}});
            menu.update();
            QMenu& widget = menu.menu();
            // The menu is grabbed without being popped up, so its style and size have to be
            // settled by hand first.
            widget.ensurePolished();
            widget.resize(widget.sizeHint());
            // Read from the same settings as the menu, so the icon in the panel matches the state
            // the menu shows.
            const QIcon tray =
                panelImages.imageNamed(StatusMenuState::statusImage(MenuSettings::read(settings)));
            ok = save(underPanel(widget.grab(), tray), output, shot.file) && ok;
        }

        if (!hidpi) {
            MLAlertViewController alert(
                SettingsAccessAlert::title(strings),
                SettingsAccessAlert::message(strings, SettingsAccessAlert::currentUserName()),
                "ML036", "", false, nullptr);
            ok = save(alert.window().grab().toImage(), output, "alert-settings") && ok;
            MLAlertViewController question(strings.localizedStringAtKey("ML029"),
                                           strings.localizedStringAtKey("ML027"), "ML038", "ML037",
                                           true, nullptr);
            ok = save(question.window().grab().toImage(), output, "alert-yes-no") && ok;
            // Reuses the window of the previous picture. onScreen really shows it and leaves it
            // shown, so the plain grab is taken first.
            ok = save(onScreen(question.window()), output, "alert-no-compositor") && ok;
            // The two failures give different texts: only the missing program puts a path into the
            // result.
            ok = save(uninstallerAlert(strings, ScriptRunner::Failure::RightsRefused), output,
                      "uninstaller-rights-refused") &&
                 ok;
            ok = save(uninstallerAlert(strings, ScriptRunner::Failure::ProgramMissing), output,
                      "uninstaller-script-missing") &&
                 ok;
            // What a check or a download by hand can end in, as the about window's alert shows it.
            const std::pair<const char*, std::string> updateAlerts[] = {
                {"alert-update-not-signed",
                 std::string(UpdateServerAddress::kPackageFileName) + MLNetworkAPI::kNotSigned},
                {"alert-update-no-answer", MLNetworkAPI::kNoAnswer},
                {"alert-update-database-refused", std::string(MLVersionManager::kNotInstalled) +
                                                      UpdateServerAddress::kPatchFileName +
                                                      MLNetworkAPI::kNotSigned},
                {"alert-update-unreadable",
                 VersionFile::problem("\x1b[2J<!DOCTYPE html><html><head><title>Welcome to "
                                      "nginx!</title></head><body>")
                     .value_or("")},
                {"alert-update-conf",
                 std::string(UpdateConfiguration::kFile) + ": " +
                     UpdateConfiguration::parse("UpdateServer=http://updates.example.org")
                         .problem.value_or("")},
            };
            // The messages are put together from the program's own constants and parsers, so a
            // changed wording reaches the pictures on the next run. Two of the texts come from
            // feeding in bad input: a web page in place of a version file, and a server line with
            // "http" instead of "https".
            for (const auto& [file, message] : updateAlerts) {
                MLAlertViewController alert(strings.localizedStringAtKey("ML029"),
                                            MLAboutViewController::alertMessage(message), "ML036",
                                            "", false, nullptr);
                ok = save(alert.window().grab().toImage(), output, file) && ok;
            }
        }

        NoServer server;
        FakeReachability reachability;
        FakeClock clock;
        ClockTimer timers(clock);
        NotificationCenter localCenter;
        FakeWorkspace workspace;
        const MLInstallPaths installPaths(paths);
        // Declared after the objects it is given, and so destroyed before them.
        MLVersionManager manager(
            {server, reachability, timers, localCenter, center, paths, MOORLINE_VERSION});
        // Captures by reference, so the windows that receive it must not outlive manager and the
        // others; the inner blocks below see to that.
        const auto updates = [&] {
            return UpdateEnvironment{manager, localCenter, workspace, installPaths};
        };
        // Other keys keep what the last menu shot left in them.
        settings.reload();
        settings.setBool(true, kUserDefaultsKeyIsUpgradeEnable);
        settings.synchronize();
        {
            // Rendered before takeAnswer is called, while the manager has no answer yet. The block
            // destroys this window before the next one is built.
            MLAboutWindowController about(
                {MOORLINE_VERSION, strings, menuImages, &settings, updates});
            ok = save(about.grab().toImage(), output, hidpi ? "about@2x" : "about") && ok;
        }
        if (!hidpi) {
            // Hands the manager an answer as if a server had sent it. The single line gives
            // version 1.1.0 and a package URL, and leaves the patch date and patch URL unset. The
            // version must stay above MOORLINE_VERSION for the picture to show an update.
            manager.takeAnswer(VersionFile::parse("1.1.0;https://updates.invalid/a.deb\n"));
            MLAboutWindowController about(
                {MOORLINE_VERSION, strings, menuImages, &settings, updates});
            ok = save(about.grab().toImage(), output, "about-update-available") && ok;
        }
        if (!hidpi) {
            MLProgressWindowController progress;
            // A fixed value, so the bar looks the same in each run.
            progress.setProgress(0.42);
            ok = save(progress.window().grab().toImage(), output, "progress") && ok;
        }
    }
    // With an error code remove_all does not throw for files it cannot delete; a leftover
    // directory does not change the exit status, which tells only whether the pictures were saved.
    std::error_code error;
    std::filesystem::remove_all(root, error);
    return ok ? 0 : 1;
}
