#include "common/RVAppleScriptHelper.h"
#include "platform/fake/FakeScriptRunner.h"
#include "platform/linux/LinuxScriptRunner.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace moorline;

TEST(RVAppleScriptHelper, CommandLinesAndScriptSources) {
    EXPECT_EQ(RVAppleScriptHelper::shellQuote("it's a b"), "'it'\\''s a b'");
    EXPECT_EQ(RVAppleScriptHelper::shellQuote(""), "''");
    EXPECT_EQ(RVAppleScriptHelper::commandLine("/bin/echo", {"a b", "it's"}),
              "'/bin/echo' 'a b' 'it'\\''s'");
    EXPECT_EQ(RVAppleScriptHelper::commandLine("ls -l | wc -l", {}), "ls -l | wc -l");
    EXPECT_EQ(RVAppleScriptHelper::scriptSource("echo \"x\\y\"", false),
              "do shell script \"echo \\\"x\\\\y\\\"\"");
    EXPECT_EQ(RVAppleScriptHelper::scriptSource("id -u", true),
              "do shell script \"id -u\" with administrator privileges");
}

TEST(RVAppleScriptHelper, SlotsTakeOutputBriefOrFullErrorMessage) {
    FakeScriptRunner runner;
    runner.results = {FakeScriptRunner::success("fine"),
                      FakeScriptRunner::failure("brief", "full message"),
                      FakeScriptRunner::failure("brief", "full message")};
    std::string out, err;
    EXPECT_TRUE(RVAppleScriptHelper::runProcess("/bin/true", {"x"}, &out, &err, true, runner));
    EXPECT_EQ(out, "fine");
    EXPECT_EQ(runner.sources.back(),
              "do shell script \"'/bin/true' 'x'\" with administrator privileges");
    EXPECT_FALSE(RVAppleScriptHelper::runTask({"/bin/false", {}}, &out, &err, false, runner));
    EXPECT_EQ(err, "brief");
    EXPECT_EQ(runner.sources.back(), "do shell script \"/bin/false\"");
    EXPECT_FALSE(
        RVAppleScriptHelper::runTasks({{"a", {}}, {"/b", {"c d"}}}, &out, &err, false, runner));
    EXPECT_EQ(err, "full message");
    EXPECT_EQ(runner.sources.back(), "do shell script \"a; '/b' 'c d'\"");
    RVAppleScriptHelper::runTasks({}, nullptr, nullptr, false, runner);
    EXPECT_EQ(runner.sources.back(), "do shell script \"\"");
}

TEST(RVAppleScriptHelper, GrepMacInterface) {
    struct Case {
        ScriptRunner::Result answer;
        std::optional<std::string> mac;
    } cases[] = {
        {FakeScriptRunner::success("\tether ac:de:48:00:11:22 "), "ac:de:48:00:11:22"},
        {FakeScriptRunner::success("        ether 02:42:ac:11:00:02  txqueuelen 0  (Ethernet)"),
         "02:42:ac:11:00:02"},
        {FakeScriptRunner::success("\tether ac:de:48"), std::nullopt},
        {FakeScriptRunner::success("\tinet 10.0.0.1 netmask"), std::nullopt},
        {FakeScriptRunner::success("\tnoether ac:de:48:00:11:22"), std::nullopt},
        {FakeScriptRunner::success(""), std::nullopt},
        {FakeScriptRunner::failure("no such interface", "x"), std::nullopt},
    };
    for (const auto& c : cases) {
        FakeScriptRunner runner;
        runner.results = {c.answer};
        EXPECT_EQ(RVAppleScriptHelper::grepMacInterface("en5", runner), c.mac) << c.answer.output;
        EXPECT_EQ(runner.sources.at(0), "do shell script \"/sbin/ifconfig 'en5' |grep ether\"");
    }
}

// Through the real runner and /bin/sh.
TEST(RVAppleScriptHelper, ShellRunsTheLineAsBuilt) {
    LinuxScriptRunner runner;
    std::string out, err;
    EXPECT_TRUE(
        RVAppleScriptHelper::runProcess("/bin/echo", {"it's a test"}, &out, &err, false, runner));
    EXPECT_EQ(out, "it's a test");
    EXPECT_TRUE(RVAppleScriptHelper::runProcess("echo \"one \\\"quoted\\\" word\" | tr o 0", {},
                                                &out, &err, false, runner));
    EXPECT_EQ(out, "0ne \"qu0ted\" w0rd");
    EXPECT_TRUE(RVAppleScriptHelper::runTasks({{"echo first", {}}, {"/bin/echo", {"second"}}}, &out,
                                              &err, false, runner));
    EXPECT_EQ(out, "first\nsecond");
    EXPECT_FALSE(
        RVAppleScriptHelper::runProcess("echo oops >&2; exit 3", {}, &out, &err, false, runner));
    EXPECT_EQ(err, "oops");
}

TEST(LinuxScriptRunner, AcceptsOnlyShellScriptSources) {
    using Script = LinuxScriptRunner::Script;
    struct Case {
        std::string source;
        std::optional<Script> parsed;
    } cases[] = {
        {"do shell script \"ls\"", Script{"ls", false}},
        {"do shell script \"a \\\"b\\\" \\\\n\" with administrator privileges",
         Script{"a \"b\" \\n", true}},
        {"do shell script \"\"", Script{"", false}},
        {"do shell script \"ls\" with administrator privileges and more", std::nullopt},
        {"do shell script \"ls\"; do shell script \"rm\"", std::nullopt},
        {"do shell script \"ls", std::nullopt},
        {"do shell script \"a\\nb\"", std::nullopt},
        {"do shell script \"a\\", std::nullopt},
        {"tell application \"Finder\" to quit", std::nullopt},
        {" do shell script \"ls\"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LinuxScriptRunner::parse(c.source), c.parsed) << c.source;
}

TEST(LinuxScriptRunner, SingleProgramIsOneAbsolutePathAlone) {
    const struct {
        std::string line;
        std::optional<std::string> program;
    } cases[] = {
        {"/usr/libexec/moorline/uninstall", "/usr/libexec/moorline/uninstall"},
        {"'/opt/x y/uninstall'", std::nullopt},
        {"'/tmp/root-1/usr/libexec/uninstall'", "/tmp/root-1/usr/libexec/uninstall"},
        {"uninstall", std::nullopt},
        {"/bin/rm -rf /", std::nullopt},
        {"/bin/true;id", std::nullopt},
        {"'/bin/true'\\''x'", std::nullopt},
        {"'", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LinuxScriptRunner::singleProgram(c.line), c.program) << c.line;
}

TEST(LinuxScriptRunner, RefusedSourceIsNotRun) {
    test::TempDir dir;
    const std::string marker = dir / "ran";
    LinuxScriptRunner runner;
    const auto result = runner.run("do shell script \"touch " + marker + "\" extra");
    EXPECT_FALSE(result.success);
    EXPECT_FALSE(result.briefError.empty());
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST(LinuxScriptRunner, AdministratorRightsThroughPkexecUnlessRoot) {
    test::TempDir dir;
    // A stand-in for pkexec that notes its call and runs the command it was given.
    const auto pkexec = dir.writeFile("pkexec", "#!/bin/sh\necho \"$@\" > \"" + (dir / "called") +
                                                    "\"\nexec \"$@\"\n");
    ::chmod(pkexec.c_str(), 0755);

    LinuxScriptRunner user(false, pkexec);
    auto result = user.run("do shell script \"echo hi\" with administrator privileges");
    EXPECT_TRUE(result.success);
    EXPECT_EQ(result.output, "hi");
    EXPECT_TRUE(std::filesystem::exists(dir / "called"));

    std::filesystem::remove(dir / "called");
    user.run("do shell script \"echo hi\"");
    EXPECT_FALSE(std::filesystem::exists(dir / "called")) << "no rights asked, no pkexec";

    LinuxScriptRunner root(true, pkexec);
    result = root.run("do shell script \"echo hi\" with administrator privileges");
    EXPECT_EQ(result.output, "hi");
    EXPECT_FALSE(std::filesystem::exists(dir / "called"));

    // One program alone is pkexec's program itself, so polkit finds the action made for it.
    const auto script = dir.writeFile("uninstall", "#!/bin/sh\necho removed\n");
    ::chmod(script.c_str(), 0755);
    for (const std::string& line : {script, "'" + script + "'"}) {
        result = user.run("do shell script \"" + line + "\" with administrator privileges");
        EXPECT_EQ(result.output, "removed") << line;
        EXPECT_EQ(dir.readFile("called"), script + "\n") << line;
    }
    result = user.run("do shell script \"" + script + "; id\" with administrator privileges");
    EXPECT_EQ(dir.readFile("called").rfind("/bin/sh -c ", 0), 0u) << dir.readFile("called");

    // A dismissed password prompt is said as such.
    const auto dismissed = dir.writeFile("pkexec-dismissed", "#!/bin/sh\nexit 126\n");
    ::chmod(dismissed.c_str(), 0755);
    result = LinuxScriptRunner(false, dismissed)
                 .run("do shell script \"" + script + "\" with administrator privileges");
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.briefError, "Administrator rights were not granted");
    EXPECT_EQ(result.failure, ScriptRunner::Failure::RightsRefused);

    LinuxScriptRunner noPkexec(false, dir / "missing-pkexec");
    result = noPkexec.run("do shell script \"echo hi\" with administrator privileges");
    EXPECT_FALSE(result.success);
    EXPECT_FALSE(result.briefError.empty());
    EXPECT_EQ(result.failure, ScriptRunner::Failure::ProgramMissing);
    EXPECT_EQ(result.program, dir / "missing-pkexec");
}

// A program that is not there is named, for a message in the user's language: one program
// alone is looked for before anything runs (no password prompt for nothing), a command line
// by what the shell says.
TEST(LinuxScriptRunner, AMissingProgramIsNamed) {
    test::TempDir dir;
    const auto pkexec =
        dir.writeFile("pkexec", "#!/bin/sh\ntouch \"" + (dir / "called") + "\"\nexec \"$@\"\n");
    ::chmod(pkexec.c_str(), 0755);
    const std::string missing = dir / "uninstall";
    for (const bool root : {false, true}) {
        SCOPED_TRACE(root ? "root" : "user");
        const auto result =
            LinuxScriptRunner(root, pkexec)
                .run("do shell script \"'" + missing + "'\" with administrator privileges");
        EXPECT_FALSE(result.success);
        EXPECT_EQ(result.failure, ScriptRunner::Failure::ProgramMissing);
        EXPECT_EQ(result.program, missing);
        EXPECT_FALSE(std::filesystem::exists(dir / "called"));
    }
    const auto result =
        LinuxScriptRunner(true, pkexec).run("do shell script \"no-such-tool --purge\"");
    EXPECT_EQ(result.failure, ScriptRunner::Failure::ProgramMissing);
    EXPECT_EQ(result.program, "no-such-tool");

    const struct {
        std::string error;
        std::optional<std::string> name;
    } cases[] = {
        {"/bin/sh: 1: /usr/libexec/moorline/uninstall: not found\n",
         "/usr/libexec/moorline/uninstall"},
        {"/bin/sh: 12: tool: not found", "tool"},
        {"/bin/sh: tool: not found", "tool"},
        {"/usr/libexec/moorline/uninstall: 3: dpkg: not found", std::nullopt},
        {"/bin/sh: 1: : not found", std::nullopt},
        {"dpkg: error: not found", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LinuxScriptRunner::commandNotFound(c.error), c.name) << c.error;
}
