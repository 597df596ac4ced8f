#include "tests/integration/tools/ToolsFixture.h"

#include <filesystem>
#include <unistd.h>

namespace moorline::test {
namespace {

using SetupImporterProgram = ToolsFixture;

// The settings a fresh file holds.
Json defaults() {
    return Json{{"ShowEnableAutoSwitch", true},
                {"ShowEnableMacClone", true},
                {"kUserDefaultsKeyShowExit", true},
                {"EnableAutoSwitch", true},
                {"EnableMacClone", true},
                {"LogHost", "127.0.0.1"},
                {"LogServerPort", 9999},
                {"AutoUploadLog", false},
                {"kUserDefaultsKeyIsUpgradeEnable", true}};
}

Json defaultsWith(const Json& changes) {
    Json settings = defaults();
    settings.update(changes);
    return settings;
}

TEST_F(SetupImporterProgram, ImportsEverySetupKeyIntoFreshSettings) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "the importer only works as root";
    writeSetup("\xEF\xBB\xBF[Val]\r\n"
               "; installer defaults\n"
               "autoswitchshowmenu=No\n"
               "PASSTHROUGHSHOWMENU = yes\n"
               "ExitShowMenu=false\n"
               "AutoSwitchDefault 0\n"
               "PassThroughDefault\tFalse\n"
               "LogServerIPAddress=log host ; not checked\n"
               "LogServerPort=8080\n"
               "LogEnable=on\n"
               "UserUpgrade=Yes\n");
    const auto result = run("Moorline_SetupImporter");
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(settings(), defaultsWith({{"ShowEnableAutoSwitch", false},
                                        {"ShowEnableMacClone", true},
                                        {"kUserDefaultsKeyShowExit", false},
                                        {"EnableAutoSwitch", true},
                                        {"EnableMacClone", false},
                                        {"LogHost", "log host ; not checked"},
                                        {"LogServerPort", 8080},
                                        {"AutoUploadLog", false},
                                        {"kUserDefaultsKeyIsUpgradeEnable", true}}));
    EXPECT_EQ(posts(), std::vector<Notification>{changed()});
}

TEST_F(SetupImporterProgram, AppliesTheLastValSectionOverExistingSettings) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "the importer only works as root";
    const Json before{{"EnableAutoSwitch", false}, {"kUserDefaultsKeyIsAppLaunched", true}};
    struct Case {
        const char* what;
        std::string setup;
        Json changes;
    };
    const std::vector<Case> cases{
        {"a second header replaces the first section",
         "[val]\nAutoSwitchDefault=yes\nLogEnable=no\n[other]\nLogEnable=no\n[VAL]\nLogEnable=1\n",
         {{"AutoUploadLog", true}}},
        {"no section val", "[value]\nAutoSwitchDefault=yes\n", Json::object()},
        {"a port that is no port",
         "[val]\nLogServerPort=65536\nUserUpgrade=n\n",
         {{"kUserDefaultsKeyIsUpgradeEnable", false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeSettings(before);
        writeSetup(c.setup);
        const auto result = run("Moorline_SetupImporter");
        EXPECT_EQ(result.exitStatus, 0);
        Json expected = before;
        expected.update(c.changes);
        EXPECT_EQ(settings(), expected);
        EXPECT_EQ(posts(), std::vector<Notification>{changed()});
    }
}

TEST_F(SetupImporterProgram, UnreadableSetupFileStillRewritesAndAnnounces) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "the importer only works as root";
    const std::string setupPath = root_ / "tmp/setup.ini";
    const std::string good = "[val]\nLogEnable=yes\n";
    struct Case {
        const char* what;
        std::function<void()> prepare;
        std::string reason; // the Warn line's reason, empty when none is given
        int code;
    };
    const std::vector<Case> cases{
        {"missing", [] {}, "", 2},
        {"key line without separator", [&] { writeSetup("[val]\nLogEnable\n"); }, "", 1},
        {"header without ]", [&] { writeSetup("[val\nLogEnable=1\n"); }, "", 3},
        {"key before any header", [&] { writeSetup("LogEnable=1\n[val]\n"); }, "", 4},
        {"writable by others", [&] { writeSetup(good, 0646); }, "is writable by group or others",
         2},
        {"writable by the group", [&] { writeSetup(good, 0664); }, "is writable by group or others",
         2},
        {"a symbolic link to a good file",
         [&] {
             const std::string target = root_.writeFile("elsewhere.ini", good);
             std::filesystem::create_symlink(target, setupPath);
         },
         "is a symbolic link", 2},
        {"owned by another user",
         [&] {
             writeSetup(good);
             ASSERT_EQ(::chown(setupPath.c_str(), 65534, 65534), 0);
         },
         "is owned by uid 65534, not 0", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(setupPath);
        std::filesystem::remove(settingsPath());
        c.prepare();
        const auto result = run("Moorline_SetupImporter");
        EXPECT_EQ(result.exitStatus, 0);
        std::string expected;
        if (!c.reason.empty())
            expected += "[Warn] " + setupPath + ": not read: " + c.reason + "\n";
        expected += setupPath + ": parse failed: " + std::to_string(c.code) + "\n";
        EXPECT_EQ(result.output, expected);
        EXPECT_EQ(settings(), defaults());
        EXPECT_EQ(posts(), std::vector<Notification>{changed()});
    }
}

TEST_F(SetupImporterProgram, UnparsableSettingsAreReplacedByDefaultsBeforeImport) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "the importer only works as root";
    root_.writeFile("var/lib/moorline/configuation.plist", "not a plist");
    writeSetup("[val]\nLogEnable=1\n");
    const auto result = run("Moorline_SetupImporter");
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_NE(result.output.find("[Warn 2] NSJSONSerialization Error: "), std::string::npos)
        << result.output;
    EXPECT_EQ(settings(), defaultsWith({{"AutoUploadLog", true}}));
    EXPECT_EQ(posts(), std::vector<Notification>{changed()});
}

TEST_F(SetupImporterProgram, AnyoneButRootIsTurnedAway) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run the importer as another user";
    writeSetup("[val]\nLogEnable=1\n");
    const auto result = run("Moorline_SetupImporter", {}, 65534u);
    ASSERT_TRUE(result.started);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.output, "");
    EXPECT_FALSE(std::filesystem::exists(settingsPath()));
    EXPECT_TRUE(posts().empty());
}

} // namespace
} // namespace moorline::test
