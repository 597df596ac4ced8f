/*
 * Runs the setup importer as a separate program against a temporary root and judges it by what it
 * leaves behind: exit status, printed output, the settings file and the notifications on the bus.
 * A test writes a setup file, and sometimes earlier settings, then runs the program and reads the
 * results back through the fixture. Expected settings are built by laying the imported changes
 * over a known base. Loops over several cases reset the files before a run, so one case cannot
 * lend its result to the next. The tests are skipped unless they run as root.
 */
#include "tests/integration/tools/ToolsFixture.h"

#include <filesystem>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace moorline::test {
namespace {

using SetupImporterProgram = ToolsFixture;

// The settings a fresh file holds.
Json defaults() {
    // The cases for refused ports repeat the 9999 given here as the value that must survive, so
    // the two have to change together.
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
    // The changes are laid over a fresh copy of the defaults: keys they name are replaced and the
    // others stay, so a test spells out just what the import should alter.
    Json settings = defaults();
    settings.update(changes);
    return settings;
}

TEST_F(SetupImporterProgram, ImportsEverySetupKeyIntoFreshSettings) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "the importer only works as root";
    // One file mixes the accepted spellings: a byte order mark, CRLF beside LF, keys and section
    // name in other letter case, spaces around the equals sign, and a blank or tab in its place. A
    // line starting with a semicolon is a comment, but a semicolon inside a value belongs to the
    // value, as LogHost shows below.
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
    // Setup keys and settings have different names: PassThroughDefault ends up in EnableMacClone
    // and ExitShowMenu in kUserDefaultsKeyShowExit. AutoUploadLog is false by default, so its line
    // shows no more than that "on" does not switch it on.
    EXPECT_EQ(settings(), defaultsWith({{"ShowEnableAutoSwitch", false},
                                        {"ShowEnableMacClone", true},
                                        {"kUserDefaultsKeyShowExit", false},
                                        {"EnableAutoSwitch", true},
                                        {"EnableMacClone", false},
                                        {"LogHost", "log host ; not checked"},
                                        {"LogServerPort", 8080},
                                        {"AutoUploadLog", false},
                                        {"kUserDefaultsKeyIsUpgradeEnable", true}}));
    // Nine keys were imported, yet one notification is expected: the import is announced as a
    // whole, not key by key.
    EXPECT_EQ(posts(), std::vector<Notification>{changed()});
}

// Installing into a chroot or an image: no bus runs there (no socket, or one nobody listens
// on). The import is applied and nothing alarming is printed.
TEST_F(SetupImporterProgram, WithoutABusTheImportIsAppliedQuietly) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "the importer only works as root";
    writeSetup("[val]\nLogEnable=1\n");
    const std::string stale = root_ / "stale-socket";
    {
        // A socket file left behind by a bus that is gone: connections are refused.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // At most size minus one bytes are copied into a zeroed structure, so the path stays
        // terminated by a null byte.
        stale.copy(address.sun_path, sizeof address.sun_path - 1);
        // Binding creates the socket file, and closing the descriptor does not remove it. As
        // listen is not called, the file remains with nobody behind it.
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
    }
    for (const std::string& bus : {"unix:path=" + (root_ / "no-bus-here"), "unix:path=" + stale}) {
        SCOPED_TRACE(bus);
        // The second round must start from fresh settings too, or it would pass on the value the
        // first one stored.
        std::filesystem::remove_all(root_ / "var");
        environment_["DBUS_SYSTEM_BUS_ADDRESS"] = bus;
        const auto result = run("Moorline_SetupImporter");
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(result.output.find("[Alert]"), std::string::npos) << result.output;
        EXPECT_EQ(result.error, "");
        EXPECT_EQ(settings(), defaultsWith({{"AutoUploadLog", true}}));
    }
}

TEST_F(SetupImporterProgram, AppliesTheLastValSectionOverExistingSettings) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "the importer only works as root";
    // The first value differs from the default and the second key is not among the defaults. A
    // reset to defaults, or a rewrite that drops unknown keys, would therefore show.
    const Json before{{"EnableAutoSwitch", false}, {"kUserDefaultsKeyIsAppLaunched", true}};
    struct Case {
        const char* what;
        std::string setup;
        Json changes;
    };
    // In the first case AutoSwitchDefault=yes would turn EnableAutoSwitch to true. It is expected
    // to stay false, so the later [VAL] discards the earlier section whole instead of merging with
    // it. In the last case 65536 is one above the highest port; that key is passed over while
    // UserUpgrade beside it still counts.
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
        // The base is the earlier settings and not the defaults: the import does not fill in keys
        // that an existing file lacks.
        Json expected = before;
        expected.update(c.changes);
        EXPECT_EQ(settings(), expected);
        // The notification is expected even when no section val was found and the settings stay as
        // they were.
        EXPECT_EQ(posts(), std::vector<Notification>{changed()});
    }
}

TEST_F(SetupImporterProgram, ABadLogServerPortIsNamedInOneWarning) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "the importer only works as root";
    struct Case {
        std::string value;
        std::optional<int> port; // applied, or the warning
    };
    // The whole value has to be a decimal number in range, so "80a" is refused although it starts
    // with digits. Leading zeros are accepted and do not mean octal: "00443" gives 443.
    const std::vector<Case> cases{
        {"65536", std::nullopt}, {"0", std::nullopt}, {"80a", std::nullopt}, {"-1", std::nullopt},
        {"", std::nullopt},      {"8080", 8080},      {"00443", 443},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        writeSettings(defaults());
        // LogEnable follows the port, so its effect shows that a refused port does not stop the
        // rest of the section.
        writeSetup("[val]\nLogServerPort=" + c.value + "\nLogEnable=1\n");
        const auto result = run("Moorline_SetupImporter");
        EXPECT_EQ(result.exitStatus, 0);
        // The complete output is compared, which rules out a second warning as well as one for a
        // good port.
        EXPECT_EQ(result.output,
                  c.port ? ""
                         : "[Warn] LogServerPort \"" + c.value +
                               "\" is not a port number from 1 to 65535; not applied\n");
        // A refused port leaves the 9999 written before the run; with "8080" the expected value is
        // 8080.
        EXPECT_EQ(settings(), defaultsWith({{"AutoUploadLog", true},
                                            {"LogServerPort", c.port.value_or(9999)}}));
        posts();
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
    // Code 2 stands for a file that was not read, whether missing or refused, and the others tell
    // the syntax errors apart. The setups hold a LogEnable line, mostly one that would turn
    // AutoUploadLog on, so finding plain defaults afterwards shows that nothing was applied. Mode
    // 0646 gives write permission to others but not to the group, 0664 the reverse.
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
             // The target itself would be accepted, so the refusal is due to the link. Creating
             // the link fails if the path exists, which the removal in the loop prevents.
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
        // Removes the link itself and not its target. A link, owner or mode left by one case would
        // otherwise carry over to the next.
        std::filesystem::remove(setupPath);
        std::filesystem::remove(settingsPath());
        c.prepare();
        const auto result = run("Moorline_SetupImporter");
        EXPECT_EQ(result.exitStatus, 0);
        std::string expected;
        if (!c.reason.empty())
            expected += "[Warn] " + setupPath + ": not read: " + c.reason + "\n";
        // This line follows for a refused file too, after the warning that gives the reason.
        expected += setupPath + ": parse failed: " + std::to_string(c.code) + "\n";
        EXPECT_EQ(result.output, expected);
        // The settings file was removed before the run, so it must have been written anew although
        // the import failed.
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
    // Just the start of the message is looked for, as the parser's own wording follows it.
    EXPECT_NE(result.output.find("[Warn 2] NSJSONSerialization Error: "), std::string::npos)
        << result.output;
    // The import still takes place on top of the replaced settings, so LogEnable=1 is visible
    // among the defaults.
    EXPECT_EQ(settings(), defaultsWith({{"AutoUploadLog", true}}));
    EXPECT_EQ(posts(), std::vector<Notification>{changed()});
}

TEST_F(SetupImporterProgram, AnyoneButRootIsTurnedAway) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run the importer as another user";
    writeSetup("[val]\nLogEnable=1\n");
    const auto result = run("Moorline_SetupImporter", {}, 65534u);
    ASSERT_TRUE(result.started);
    // Status 0 is also what a finished import returns. The silent output, the absent settings file
    // and the empty bus are what tell the two apart.
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.output, "");
    EXPECT_FALSE(std::filesystem::exists(settingsPath()));
    EXPECT_TRUE(posts().empty());
}

} // namespace
} // namespace moorline::test
