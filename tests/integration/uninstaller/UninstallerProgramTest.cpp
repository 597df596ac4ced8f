// Moorline_Uninstaller as a user meets it: the real program on the offscreen platform, with
// its alerts answered by the AlertAnswerer plugin. The uninstall script is a stand-in in a
// temporary install root; the administrator step is the program running it as root, so no
// password prompt has to be answered. The test holds the tray application's name on a private
// session bus and the monitor's on a private system bus to see the quit requests.
#include "platform/linux/ApplicationBusName.h"
#include "platform/linux/LinuxStandardDirectories.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace moorline {
namespace {

const std::string kProgram = std::string(MOORLINE_BIN_DIR) + "/Moorline_Uninstaller";
constexpr const char* kTray = "com.varnholt.Moorline";
constexpr const char* kMonitor = "com.varnholt.process.moorline";

// A program of the suite, as far as quit requests go: its name on its bus.
struct HeldName {
    // A failed connection or registration is reported without ending the test. Without a
    // connection, owner stays null and received() keeps returning 0.
    HeldName(ApplicationBusName::Bus bus, const char* name) {
        std::string error;
        owner = ApplicationBusName::connect(bus, &error);
        EXPECT_TRUE(owner) << error;
        if (owner) {
            // The callback counts through this object's address, so a HeldName has to stay where
            // it was built while it holds its name.
            EXPECT_TRUE(owner->registerApplication(
                name, [this] { ++quitRequests; }, &error))
                << error;
        }
    }
    // The requests that have arrived (the uninstaller waits until the bus has routed them).
    int received() {
        // Requests that came in while the uninstaller ran are handled here, not in the background,
        // so the count is only up to date after this call.
        if (owner)
            owner->process();
        return quitRequests;
    }
    std::unique_ptr<ApplicationBusName> owner;
    int quitRequests = 0;
};

// Runs the uninstaller against a temporary install root that is new for each test, while the two
// private buses are shared by the whole suite. A test puts a script in place, holds bus names if
// it wants to see quit requests, calls run() with the button texts to click, and then reads the
// alerts, the "ran" file and the request counts.
class UninstallerProgram : public ::testing::Test {
protected:
    // Only creates the buses. Whether they started is asserted in SetUp, so a bus that failed is
    // reported by each test that needs it.
    static void SetUpTestSuite() {
        systemBus = std::make_unique<test::PrivateSystemBus>();
        sessionBus = std::make_unique<test::PrivateSessionBus>();
    }
    static void TearDownTestSuite() {
        sessionBus.reset();
        systemBus.reset();
    }

    void SetUp() override {
        // The skip returns from SetUp, so without root the bus checks below are not reached and
        // the test body does not run.
        if (::geteuid() != 0)
            GTEST_SKIP() << "the uninstall script runs without a password prompt only as root";
        ASSERT_TRUE(systemBus->started()) << systemBus->error();
        ASSERT_TRUE(sessionBus->started()) << sessionBus->error();
    }

    // The stand-in uninstall script where the program looks for it under the test root.
    void installScript(const std::string& body) {
        // The path comes from the same layout class that the suite uses, with the temporary
        // directory as root, instead of being spelled out here.
        const LinuxStandardDirectories layout(root.path(), root / "home",
                                              LinuxStandardDirectories::defaultPrefix());
        const std::string script = layout.helperProgramDirectory() + "/uninstall";
        std::filesystem::create_directories(layout.helperProgramDirectory());
        // The file name is passed relative to the root, so the root's path and the slash after it
        // are cut off: with "/tmp/x" the first 7 characters go. The script writes its user ID to
        // "ran" before the body runs, so that file shows that the script was started even when the
        // body fails.
        root.writeFile(script.substr(root.path().size() + 1),
                       "#!/bin/sh\necho \"$(id -u)\" > '" + (root / "ran") + "'\n" + body);
        ::chmod(script.c_str(), 0755);
    }

    // The answers are button texts as the program shows them in the chosen language, separated by
    // commas and used up one per alert. A label that contains a comma could not be named.
    test::ProgramResult run(const std::string& answers, const std::string& language = "C.UTF-8") {
        // LC_ALL, LC_MESSAGES and LANGUAGE get no value because each would take precedence over
        // LANG, which carries the language a test asks for.
        return test::runProgram(kProgram, {},
                                {{"MOORLINE_ROOT", root.path()},
                                 {"QT_QPA_PLATFORM", "offscreen"},
                                 {"QT_PLUGIN_PATH", MOORLINE_QT_PLUGIN_DIR},
                                 {"QT_QPA_GENERIC_PLUGINS", "moorlinealertanswerer"},
                                 {"MOORLINE_ALERT_ANSWERS", answers},
                                 {"LANG", language},
                                 {"LC_ALL", std::nullopt},
                                 {"LC_MESSAGES", std::nullopt},
                                 {"LANGUAGE", std::nullopt}});
    }

    // Cuts out each piece from "alert: " to the end of its line, in the order shown, and passes
    // over other output such as log lines. If the last line has no line end, the length is larger
    // than the rest and substr stops at the end of the text.
    static std::vector<std::string> alerts(const std::string& output) {
        std::vector<std::string> found;
        for (size_t at = output.find("alert: "); at != std::string::npos;
             at = output.find("alert: ", at + 1))
            found.push_back(output.substr(at, output.find('\n', at) - at));
        return found;
    }

    // Static because the suite-wide set-up and tear-down functions are static and the buses
    // outlive the single fixture objects.
    static inline std::unique_ptr<test::PrivateSystemBus> systemBus;
    static inline std::unique_ptr<test::PrivateSessionBus> sessionBus;
    test::TempDir root;
};

// Buttons as Qt lays them out; "*" marks the default: Cancel, never the removal.
const std::string kConfirmation =
    "alert: Uninstall Moorline | Moorline and its dock monitor will be removed from this "
    "computer. Your settings and the event log are kept. Do you want to continue? | Uninstall "
    "Moorline | Cancel*";

TEST_F(UninstallerProgram, CancelRunsNothingAndAsksNothingToQuit) {
    // This script would succeed if it ran, so a missing "ran" file can only come from the
    // cancelled alert.
    installScript("exit 0\n");
    HeldName tray(ApplicationBusName::Bus::Session, kTray);
    HeldName monitor(ApplicationBusName::Bus::System, kMonitor);

    const auto result = run("Cancel");
    // Cancelling counts as a normal end of the program, not as an error.
    EXPECT_EQ(result.exitStatus, 0) << result.output << result.error;
    EXPECT_EQ(alerts(result.output), std::vector<std::string>{kConfirmation}) << result.output;
    EXPECT_NE(result.output.find("[Warn] Cancel"), std::string::npos) << result.output;
    EXPECT_FALSE(std::filesystem::exists(root / "ran")) << "no administrator step";
    EXPECT_EQ(tray.received(), 0);
    EXPECT_EQ(monitor.received(), 0);
}

TEST_F(UninstallerProgram, FailingScriptShowsItsErrorAndAsksNothingToQuit) {
    // The text on standard error has to turn up in the second alert after "Error: ". The exit
    // status 2 is the script's own; the program still ends with 0 once the alert is closed.
    installScript("echo 'dpkg: error: package moorline is locked' >&2\nexit 2\n");
    HeldName tray(ApplicationBusName::Bus::Session, kTray);
    HeldName monitor(ApplicationBusName::Bus::System, kMonitor);

    const auto result = run("Uninstall Moorline,OK");
    EXPECT_EQ(result.exitStatus, 0) << result.output << result.error;
    EXPECT_EQ(alerts(result.output),
              (std::vector<std::string>{
                  kConfirmation,
                  "alert: Uninstall Moorline | Error: dpkg: error: package moorline is locked "
                  "| OK*"}))
        << result.output;
    // The file also tells a script that ran and failed from one that could not be started.
    EXPECT_EQ(root.readFile("ran"), "0\n") << "the script ran as root";
    // Both names were held during the run, so a request would have been counted: a failed removal
    // must leave the running programs alone.
    EXPECT_EQ(tray.received(), 0);
    EXPECT_EQ(monitor.received(), 0);
}

// The missing script is named by its path, in the user's language, not in the shell's words.
TEST_F(UninstallerProgram, AMissingScriptIsNamedInTheUsersLanguage) {
    // No script is installed in this test; the layout only supplies the path that the alert has to
    // name.
    const LinuxStandardDirectories layout(root.path(), root / "home",
                                          LinuxStandardDirectories::defaultPrefix());
    const std::string script = layout.helperProgramDirectory() + "/uninstall";
    // Each row gives the locale, the clicks and the whole second alert. The first click is the
    // translated button label: if it did not match, the plugin would use the escape button and the
    // second alert would not appear.
    const struct {
        const char* language;
        std::string answers;
        std::string alert;
    } cases[] = {
        {"C.UTF-8", "Uninstall Moorline,OK",
         "alert: Uninstall Moorline | The uninstall script is missing: there is no file " + script +
             ". Moorline has not been removed. | OK*"},
        {"de_DE.UTF-8", "Moorline deinstallieren,OK",
         "alert: Moorline deinstallieren | Das Deinstallationsskript fehlt: Die Datei " + script +
             " existiert nicht. Moorline wurde nicht entfernt. | OK*"},
        {"ja_JP.UTF-8", "Moorline をアンインストール,OK",
         "alert: Moorline をアンインストール | アンインストールスクリプトがありません。ファイル " +
             script + " は存在しません。Moorline は削除されていません。 | OK*"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        const auto result = run(c.answers, c.language);
        EXPECT_EQ(result.exitStatus, 0) << result.output << result.error;
        const auto shown = alerts(result.output);
        // Has to be an assertion that ends the test, since shown[1] is read right after it.
        ASSERT_EQ(shown.size(), 2u) << result.output;
        EXPECT_EQ(shown[1], c.alert);
        EXPECT_EQ(shown[1].find("/bin/sh"), std::string::npos) << shown[1];
        EXPECT_EQ(shown[1].find("not found"), std::string::npos) << shown[1];
    }
}

TEST_F(UninstallerProgram, SuccessWithNeitherProgramRunningInTheUsersLanguage) {
    installScript("echo removed\n");
    // No HeldName exists here, so neither name has an owner on the buses and the removal must
    // still end with the success alert.
    const auto result = run("Moorline deinstallieren,OK", "de_DE.UTF-8");
    EXPECT_EQ(result.exitStatus, 0) << result.output << result.error;
    const auto shown = alerts(result.output);
    ASSERT_EQ(shown.size(), 2u) << result.output;
    // Searching backwards from position 0 can only match at the start, so this checks how the
    // alert begins and leaves the rest of the translation open.
    EXPECT_EQ(shown[0].rfind("alert: Moorline deinstallieren | Moorline und der Dock-Monitor", 0),
              0u)
        << shown[0];
    EXPECT_EQ(shown[1], "alert: Moorline deinstallieren | Moorline wurde deinstalliert. | OK*");
    EXPECT_EQ(root.readFile("ran"), "0\n");
}

TEST_F(UninstallerProgram, SuccessAsksTheTrayApplicationAndTheMonitorToQuit) {
    installScript("exit 0\n");
    // The names have to be held before the program starts, or there would be nobody to receive its
    // requests.
    HeldName tray(ApplicationBusName::Bus::Session, kTray);
    HeldName monitor(ApplicationBusName::Bus::System, kMonitor);

    const auto result = run("Uninstall Moorline,OK");
    EXPECT_EQ(result.exitStatus, 0) << result.output << result.error;
    const auto shown = alerts(result.output);
    ASSERT_EQ(shown.size(), 2u) << result.output;
    EXPECT_EQ(shown[1], "alert: Uninstall Moorline | Moorline has been uninstalled. | OK*");
    // Exactly one request each: a second one to the same program would fail the test just as a
    // missing one does.
    EXPECT_EQ(tray.received(), 1);
    EXPECT_EQ(monitor.received(), 1);
}

} // namespace
} // namespace moorline
