/*
 * Runs Moorline_Controller with various command lines and checks four results together: exit
 * status, the two output streams, the settings file and the notifications posted on the bus. The
 * cases fall into three groups: accepted options write the file and announce it once, bad values
 * print the usage with exit status 0, and unknown options print it with exit status 2. Neither
 * kind of refusal may write or announce anything, even when valid options stand beside the bad
 * one. The table tests run the program once per case, so each case must hold whatever ran before
 * it.
 */
#include "tests/integration/tools/ToolsFixture.h"

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace moorline::test {
namespace {

using ControllerProgram = ToolsFixture;

TEST_F(ControllerProgram, SeparateFormOnAMissingFileCreatesTheReducedStore) {
    const auto result =
        run("Moorline_Controller", {"-IsAutoSwitchEnabled", "false", "-IsMacCloneEnabled", "true"});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.error, "");
    // Without a file to start from, the store holds just these four keys. Both Show keys come out
    // true although no option named them.
    EXPECT_EQ(settings(), (Json{{"ShowEnableAutoSwitch", true},
                                {"ShowEnableMacClone", true},
                                {"EnableAutoSwitch", false},
                                {"EnableMacClone", true}}));
    struct stat info {};
    ASSERT_EQ(::stat(settingsPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & S_IWOTH, 0u) << "the settings file must not be world-writable";
    EXPECT_EQ(posts(), std::vector<Notification>{changed()});
}

TEST_F(ControllerProgram, AppliesOptionsOverTheExistingSettings) {
    // LogServerPort and the launch flag are touched by no case and must survive each run. The Show
    // keys are absent, so the comparison also proves that an existing file does not gain them
    // unless an option sets them.
    const Json before{{"EnableAutoSwitch", true}, {"EnableMacClone", true},
                      {"LogServerPort", 9999},    {"AutoUploadLog", false},
                      {"LogHost", "127.0.0.1"},   {"kUserDefaultsKeyIsAppLaunched", true}};
    struct Case {
        std::vector<std::string> arguments;
        Json changes;
    };
    const std::vector<Case> cases{
        {{"--h=192.168.10.20", "--l=on"}, {{"LogHost", "192.168.10.20"}, {"AutoUploadLog", true}}},
        // The menu switches hide the items without touching the features themselves.
        {{"-s", "off", "--c=off"},
         {{"ShowEnableAutoSwitch", false}, {"ShowEnableMacClone", false}}},
        {{"--IsMacCloneEnabled=false", "-l", "off"},
         {{"EnableMacClone", false}, {"AutoUploadLog", false}}},
        {{"-s", "on"}, {{"ShowEnableAutoSwitch", true}}},
        // A repeated option takes its last value.
        {{"-IsAutoSwitchEnabled", "true", "-IsAutoSwitchEnabled", "false"},
         {{"EnableAutoSwitch", false}}},
        // Nothing to change still rewrites the file and announces it.
        {{}, Json::object()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        // Written anew for each case, so that changes do not add up from one case to the next.
        writeSettings(before);
        const auto result = run("Moorline_Controller", c.arguments);
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(result.output + result.error, "");
        Json expected = before;
        // update replaces or adds just the listed keys: the first case changes LogHost and
        // AutoUploadLog and leaves the other four as they were.
        expected.update(c.changes);
        EXPECT_EQ(settings(), expected);
        // One announcement is expected on each pass, not a list that grows with the cases.
        EXPECT_EQ(posts(), std::vector<Notification>{changed()});
    }
}

TEST_F(ControllerProgram, RejectedOptionsPrintUsageAndWriteNothing) {
    struct Case {
        // The expected standard output. A bad switch value is echoed in an alert line; a bad
        // address or a missing value leaves it empty.
        std::vector<std::string> arguments;
        std::string output;
    };
    // The short switches take on or off and the long Is options true or false, in lower case, so
    // "On", "True" and "on" for a long option all fail. In the first case 256 is too large for an
    // address part, and the valid --l=on beside it must not be applied either.
    const std::vector<Case> cases{
        {{"--h=10.0.0.256", "--l=on"}, ""},
        {{"-h", "10.0.0"}, ""},
        {{"-h", "10a0b0c1", "-s", "off"}, ""},
        {{"-l", "yes"}, "[Alert] yes\n"},
        {{"--s=On"}, "[Alert] On\n"},
        {{"-IsAutoSwitchEnabled", "True"}, "[Alert] True\n"},
        {{"-IsMacCloneEnabled", "true", "--IsAutoSwitchEnabled=on"}, "[Alert] on\n"},
        // A separate option with no value after it.
        {{"-s", "off", "-IsMacCloneEnabled"}, ""},
    };
    writeSettings(Json{{"EnableAutoSwitch", true}, {"ShowEnableAutoSwitch", true}});
    // Compared as bytes, because parsed settings would still be equal if the file had been
    // rewritten in another layout.
    const std::string before = settingsBytes();
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        const auto result = run("Moorline_Controller", c.arguments);
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(result.output, c.output);
        EXPECT_EQ(result.error, usageText());
        EXPECT_EQ(settingsBytes(), before);
        EXPECT_TRUE(posts().empty());
    }
}

TEST_F(ControllerProgram, UnknownOptionsAreRefusedAndWriteNothing) {
    // A misspelt option must not pass for a successful run.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
        {{"--IsMacCloneEnabled=false", "-unknown", "x", "-l", "off"}, "-unknown"},
        {{"-IsAutoSwitchEnable", "false"}, "-IsAutoSwitchEnable"},
        {{"-\xff\xfe", "\xc3", "-s", "on"}, "-\xff\xfe"}, // not UTF-8
        {{"-s", "on", "--verbose"}, "--verbose"},         // last, without a value
    };
    writeSettings(Json{{"EnableAutoSwitch", true}});
    const std::string before = settingsBytes();
    // The name is expected back byte for byte, even when it is not UTF-8. Valid options stand
    // before or after the unknown one in several cases, and none of them may reach the file.
    for (const auto& [arguments, name] : cases) {
        SCOPED_TRACE(::testing::PrintToString(arguments));
        const auto result = run("Moorline_Controller", arguments);
        EXPECT_EQ(result.exitStatus, 2);
        EXPECT_EQ(result.output, "");
        EXPECT_EQ(result.error, "Moorline_Controller: unknown option " + name + "\n" + usageText());
        EXPECT_EQ(settingsBytes(), before);
        EXPECT_TRUE(posts().empty());
    }
}

TEST_F(ControllerProgram, AUserWhoMayNotWriteIsToldTheFix) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "running the tool as another user needs root";
    ASSERT_TRUE(bus_.openToOtherUsers());         // as every local user reaches the system bus
    writeSettings(Json{{"AutoUploadLog", true}}); // the data directory, root's
    const std::string before = settingsBytes();
    // The last argument is the user id to run as. The exit status stays 0 although nothing is
    // written, so the message on standard error is what tells the user.
    const auto result = run("Moorline_Controller", {"-l", "off"}, 65534);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_NE(result.error.find("may not write the settings"), std::string::npos) << result.error;
    EXPECT_NE(result.error.find("sudo adduser "), std::string::npos) << result.error;
    EXPECT_EQ(settingsBytes(), before);
    // A change that was not written is not announced.
    EXPECT_TRUE(posts().empty());

    // Root writes, and is told nothing.
    const auto asRoot = run("Moorline_Controller", {"-l", "off"});
    EXPECT_EQ(asRoot.error, "");
    EXPECT_EQ(posts(), std::vector<Notification>{changed()});
}

TEST_F(ControllerProgram, RejectedOptionsCreateNoSettingsFile) {
    const auto result = run("Moorline_Controller", {"-l", "maybe"});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.error, usageText());
    // An empty result means there is no settings file: a rejected value must not leave even a
    // default one behind.
    EXPECT_FALSE(settings());
    EXPECT_TRUE(posts().empty());
}

TEST_F(ControllerProgram, ReachesTheBusOnlyWhenItAnnouncesAChange) {
    // No bus listens at this path, so any attempt to connect shows up as an alert line in the
    // output.
    environment_["DBUS_SYSTEM_BUS_ADDRESS"] = "unix:path=" + (root_ / "no-bus-here");
    struct Case {
        std::vector<std::string> arguments;
        std::string output; // before any line about the bus
        bool written;
    };
    const std::vector<Case> cases{
        {{"-l", "yes"}, "[Alert] yes\n", false},
        {{"--h=10.0.0.256"}, "", false},
        {{"-s", "off", "-IsMacCloneEnabled"}, "", false},
        {{"-l", "on"}, "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        // Each case starts without a file, so the file's presence afterwards shows whether this
        // run wrote it; remove accepts a file that is already absent.
        std::filesystem::remove(settingsPath());
        const auto result = run("Moorline_Controller", c.arguments);
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(settings().has_value(), c.written);
        if (c.written) {
            // rfind from position 0 matches only at the start, so the bus alert must directly
            // follow the expected text. The newline count then shows that the failure is reported
            // once, while the settings are written all the same.
            EXPECT_EQ(result.output.rfind(c.output + "[Alert] system bus: ", 0), 0u)
                << result.output;
            EXPECT_EQ(std::count(result.output.begin(), result.output.end(), '\n'), 1)
                << result.output;
            EXPECT_EQ(result.error, "");
        } else {
            // An exact match: a refused command line prints no bus alert, so it never tried to
            // connect.
            EXPECT_EQ(result.output, c.output);
            EXPECT_EQ(result.error, usageText());
        }
    }
}

} // namespace
} // namespace moorline::test
