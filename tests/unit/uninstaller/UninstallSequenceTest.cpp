#include "common/MLPaths.h"
#include "common/RVLocalizedStringManager.h"
#include "platform/fake/FakeRunningApplications.h"
#include "platform/fake/FakeScriptRunner.h"
#include "platform/fake/FakeStandardDirectories.h"
#include "tests/support/TempDir.h"
#include "uninstaller/MLUAppDelegate.h"
#include "uninstaller/UninstallerAlerts.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace moorline {
namespace {

// Records every alert and answers with the given button indexes, in order.
struct ScriptedAlerts : UninstallerAlerts {
    std::size_t runModal(const Alert& alert) override {
        shown.push_back(alert);
        const std::size_t choice = answers.empty() ? alert.cancelButton : answers.front();
        if (!answers.empty())
            answers.erase(answers.begin());
        return choice;
    }
    std::vector<Alert> shown;
    std::vector<std::size_t> answers;
};

RVLocalizedStringManager strings() {
    return RVLocalizedStringManager({{"_id", {"en"}},
                                     {"ML032", {"Uninstall"}},
                                     {"ML033", {"Sure?"}},
                                     {"ML034", {"Done."}},
                                     {"ML035", {"Cancel"}},
                                     {"ML036", {"OK"}}},
                                    "en");
}

TEST(UninstallSequence, ConfirmRunScriptQuitAndTell) {
    const struct Case {
        const char* name;
        std::vector<std::size_t> answers;
        std::optional<ScriptRunner::Result> script; // none: never asked
        std::vector<std::string> finalAlert;        // informative text, buttons
        std::vector<std::string> quitRequested;
    } cases[] = {
        {"cancel", {0}, std::nullopt, {}, {}},
        {"success",
         {1, 0},
         FakeScriptRunner::success("removed"),
         {"Done.", "OK"},
         {"com.varnholt.Moorline", "com.varnholt.process.moorline"}},
        {"script fails",
         {1, 0},
         FakeScriptRunner::failure("Administrator rights were not granted", "full"),
         {"Error: Administrator rights were not granted", "OK"},
         {}},
        {"script fails without a message",
         {1, 0},
         FakeScriptRunner::failure("", ""),
         {"Error: The uninstall script did not finish", "OK"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir root;
        FakeStandardDirectories directories(root.path());
        MLPaths paths(directories);
        FakeScriptRunner runner;
        if (c.script)
            runner.results.push_back(*c.script);
        FakeRunningApplications session, system;
        session.running["com.varnholt.Moorline"] = {100};
        system.running["com.varnholt.process.moorline"] = {1};
        ScriptedAlerts alerts;
        alerts.answers = c.answers;
        const auto table = strings();
        int terminated = 0;
        MLUAppDelegate delegate(
            {paths, runner, table, alerts, {&session, nullptr, &system}, [&] { ++terminated; }});

        delegate.applicationDidFinishLaunching();

        EXPECT_EQ(terminated, 1);
        EXPECT_FALSE(paths.createDirIfNotExist());
        EXPECT_FALSE(std::filesystem::exists(directories.dataDirectory()));
        ASSERT_FALSE(alerts.shown.empty());
        const auto& confirmation = alerts.shown.front();
        EXPECT_EQ(confirmation.messageText, "Uninstall");
        EXPECT_EQ(confirmation.informativeText, "Sure?");
        EXPECT_EQ(confirmation.buttons, (std::vector<std::string>{"Cancel", "Uninstall"}));
        EXPECT_EQ(confirmation.defaultButton, 0u) << "removing is never the default";
        if (!c.script) {
            EXPECT_TRUE(runner.sources.empty());
            EXPECT_EQ(alerts.shown.size(), 1u);
        } else {
            EXPECT_EQ(runner.sources, std::vector<std::string>{
                                          "do shell script \"'" + paths.uninstallScriptExcutable() +
                                          "'\" with administrator privileges"});
            ASSERT_EQ(alerts.shown.size(), 2u);
            EXPECT_EQ(alerts.shown[1].messageText, "Uninstall");
            EXPECT_EQ(alerts.shown[1].informativeText, c.finalAlert[0]);
            EXPECT_EQ(alerts.shown[1].buttons, std::vector<std::string>{c.finalAlert[1]});
        }
        std::vector<std::string> asked = session.quitRequested;
        asked.insert(asked.end(), system.quitRequested.begin(), system.quitRequested.end());
        EXPECT_EQ(asked, c.quitRequested);
    }
}

} // namespace
} // namespace moorline
