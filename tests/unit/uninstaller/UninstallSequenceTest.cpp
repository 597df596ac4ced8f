/*
 * Runs the uninstaller's whole sequence against fakes: confirmation, script with administrator
 * rights, quit requests, closing alert and termination. Each case fixes the button answers and the
 * script's result beforehand, a single call to applicationDidFinishLaunching() goes through all
 * steps, and the records of the fakes are compared afterwards. Programs are asked to quit only
 * when the script succeeded; a failure leaves them alone and shows its reason. Every case has its
 * own temporary root, under which no data directory may appear.
 */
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
        // Once the answers run out, the alert's cancel button is chosen, so an unexpected extra
        // alert cannot confirm anything and still shows up in the recorded list.
        const std::size_t choice = answers.empty() ? alert.cancelButton : answers.front();
        if (!answers.empty())
            answers.erase(answers.begin());
        return choice;
    }
    std::vector<Alert> shown;
    // Indexes count from 0 in the alert's own button list: 1 then 0 means Uninstall in the
    // confirmation and OK in the closing alert.
    std::vector<std::size_t> answers;
};

// Stands for the uninstall script's path in the cases, which the install root decides.
constexpr const char* kScript = "<the uninstall script>";

RVLocalizedStringManager strings() {
    // Every message has a text of its own, so showing the wrong one fails the comparison. %1 marks
    // where the path, program or error is put in.
    return RVLocalizedStringManager({{"_id", {"en"}},
                                     {"ML032", {"Uninstall"}},
                                     {"ML033", {"Sure?"}},
                                     {"ML034", {"Done."}},
                                     {"ML035", {"Cancel"}},
                                     {"ML036", {"OK"}},
                                     {"ML060", {"Rights refused."}},
                                     {"ML061", {"No rights to be had."}},
                                     {"ML062", {"No script at %1."}},
                                     {"ML063", {"No program %1."}},
                                     {"ML064", {"Error: %1"}},
                                     {"ML065", {"Unfinished."}}},
                                    "en");
}

TEST(UninstallSequence, ConfirmRunScriptQuitAndTell) {
    const struct Case {
        const char* name;
        std::vector<std::size_t> answers;
        std::optional<ScriptRunner::Result> script; // none: never asked
        // Empty for the cancelled case, which ends without a second alert.
        std::vector<std::string> finalAlert;        // informative text, buttons
        // Identifiers in the order in which the records are joined below: session first, then
        // system.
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
         FakeScriptRunner::failure("dpkg: error: locked", "full"),
         {"Error: dpkg: error: locked", "OK"},
         {}},
        {"script fails without a message",
         {1, 0},
         FakeScriptRunner::failure("", ""),
         {"Unfinished.", "OK"},
         {}},
        // The runner's English texts are not shown: the reasons are, in the table's language.
        {"rights refused",
         {1, 0},
         FakeScriptRunner::failure("Administrator rights were not granted", "full",
                                   ScriptRunner::Failure::RightsRefused),
         {"Rights refused.", "OK"},
         {}},
        {"rights not to be had",
         {1, 0},
         FakeScriptRunner::failure("Administrator rights could not be asked for", "full",
                                   ScriptRunner::Failure::RightsUnavailable),
         {"No rights to be had.", "OK"},
         {}},
        {"script missing",
         {1, 0},
         FakeScriptRunner::failure("/bin/sh: 1: x: not found", "full",
                                   ScriptRunner::Failure::ProgramMissing, kScript),
         {"No script at " + std::string(kScript) + ".", "OK"},
         {}},
        {"another program missing",
         {1, 0},
         FakeScriptRunner::failure("/usr/bin/pkexec does not exist", "full",
                                   ScriptRunner::Failure::ProgramMissing, "/usr/bin/pkexec"),
         {"No program /usr/bin/pkexec.", "OK"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared first and so destroyed last, after the objects that were given its path.
        test::TempDir root;
        FakeStandardDirectories directories(root.path());
        MLPaths paths(directories);
        FakeScriptRunner runner;
        if (c.script) {
            // The result has to be queued before launch, since the script runs inside that call.
            runner.results.push_back(*c.script);
            // The real path is known only now that the paths exist, so the placeholder is
            // exchanged here. This matters to the outcome: a missing program equal to the script's
            // path leads to "No script at", while /usr/bin/pkexec leads to "No program".
            if (runner.results.back().program == kScript)
                runner.results.back().program = paths.uninstallScriptExcutable();
        }
        FakeRunningApplications session, system;
        // One program runs in each of the two lists, so a success must reach both to produce the
        // two expected identifiers.
        session.running["com.varnholt.Moorline"] = {100};
        system.running["com.varnholt.process.moorline"] = {1};
        ScriptedAlerts alerts;
        alerts.answers = c.answers;
        const auto table = strings();
        // A counter instead of a flag, so that ending twice would fail as well as not ending at
        // all.
        int terminated = 0;
        // The empty entry between the two lists has to be skipped without stopping the search, or
        // the system program would never be asked to quit.
        MLUAppDelegate delegate(
            {paths, runner, table, alerts, {&session, nullptr, &system}, [&] { ++terminated; }});

        // Nothing is waited for after this call, so the whole sequence must be finished when it
        // returns.
        delegate.applicationDidFinishLaunching();

        EXPECT_EQ(terminated, 1);
        // This call asks for the directory on purpose: it must decline, and the next line shows
        // that nothing was created. Otherwise the uninstaller could bring back the data it is
        // there to remove.
        EXPECT_FALSE(paths.createDirIfNotExist());
        EXPECT_FALSE(std::filesystem::exists(directories.dataDirectory()));
        ASSERT_FALSE(alerts.shown.empty());
        const auto& confirmation = alerts.shown.front();
        EXPECT_EQ(confirmation.messageText, "Uninstall");
        EXPECT_EQ(confirmation.informativeText, "Sure?");
        // The order gives the answers their meaning: index 0 is Cancel, index 1 Uninstall.
        EXPECT_EQ(confirmation.buttons, (std::vector<std::string>{"Cancel", "Uninstall"}));
        EXPECT_EQ(confirmation.defaultButton, 0u) << "removing is never the default";
        // After a cancel no script was started and the confirmation remains the only alert.
        if (!c.script) {
            EXPECT_TRUE(runner.sources.empty());
            EXPECT_EQ(alerts.shown.size(), 1u);
        } else {
            // Exactly one script source, with the path in single quotes inside the double-quoted
            // command, so that the shell takes it as one word.
            EXPECT_EQ(runner.sources, std::vector<std::string>{
                                          "do shell script \"'" + paths.uninstallScriptExcutable() +
                                          "'\" with administrator privileges"});
            ASSERT_EQ(alerts.shown.size(), 2u);
            EXPECT_EQ(alerts.shown[1].messageText, "Uninstall");
            std::string expected = c.finalAlert[0];
            // The expected text holds the same placeholder as the queued result and gets the same
            // path, for example in "No script at <path>.".
            if (const auto at = expected.find(kScript); at != std::string::npos)
                expected.replace(at, std::string(kScript).size(), paths.uninstallScriptExcutable());
            EXPECT_EQ(alerts.shown[1].informativeText, expected);
            EXPECT_EQ(alerts.shown[1].buttons, std::vector<std::string>{c.finalAlert[1]});
        }
        // Joining the two records hides the order of requests between the lists; only the order
        // within each is checked.
        std::vector<std::string> asked = session.quitRequested;
        asked.insert(asked.end(), system.quitRequested.begin(), system.quitRequested.end());
        EXPECT_EQ(asked, c.quitRequested);
    }
}

} // namespace
} // namespace moorline
