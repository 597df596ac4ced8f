// The command-line conventions of the suite's own programs, and their faults in the journal.
#include "common/Version.h"
#include "tests/integration/status/StatusProgramFixture.h"

#include <filesystem>

namespace moorline::test {
namespace {

std::string program(const std::string& name) {
    return std::string(MOORLINE_BIN_DIR) + "/" + name;
}

// --help and --version answer on standard output and exit 0; an unknown option exits 2 with the
// usage on standard error; none of them starts the program's work, so nothing appears under the
// install root or the temporary directory, and no bus is needed.
TEST(ProgramConventions, HelpVersionAndUsageErrorsOfEveryProgram) {
    const TempDir root;
    const std::map<std::string, std::optional<std::string>> environment = {
        {"MOORLINE_ROOT", root.path()},
        {"TMPDIR", root.path()},
        {"DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/bus"}};
    for (const char* name : {"Moorline_Process", "moorline-probe", "moorline-sim", "moorlinectl"}) {
        SCOPED_TRACE(name);
        const std::string usage = std::string("usage: ") + name;

        const auto help = runProgram(program(name), {"--help"}, environment);
        EXPECT_EQ(help.exitStatus, 0);
        EXPECT_EQ(help.output.rfind(usage, 0), 0u) << help.output;
        EXPECT_EQ(help.error, "");

        const auto version = runProgram(program(name), {"--version"}, environment);
        EXPECT_EQ(version.exitStatus, 0);
        EXPECT_EQ(version.output, std::string(name) + " " + std::string(suiteVersion()) + "\n");
        EXPECT_EQ(version.error, "");

        const auto wrong = runProgram(program(name), {"--no-such-option"}, environment);
        EXPECT_EQ(wrong.exitStatus, 2);
        EXPECT_EQ(wrong.output, "");
        EXPECT_NE(wrong.error.find("--no-such-option"), std::string::npos) << wrong.error;
        EXPECT_NE(wrong.error.find(usage), std::string::npos) << wrong.error;
    }
    EXPECT_TRUE(std::filesystem::is_empty(root.path())) << "a program started its work";
}

// Without a bus the monitor cannot start: on the journal its fault lines are errors, so that
// "journalctl -p warning" shows them; written elsewhere they read as before.
TEST(ProgramConventions, TheMonitorsFaultsAreErrorsOnTheJournal) {
    const TempDir root;
    const std::string journal = root.writeFile("journal", "");
    const std::map<std::string, std::optional<std::string>> environment = {
        {"MOORLINE_ROOT", root.path()},
        {"DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/bus"},
        {"JOURNAL_STREAM", StatusProgramFixture::journalStream(journal)}};
    const auto run = runProgram(
        "/bin/sh", StatusProgramFixture::onFile("Moorline_Process", {}, journal), environment);
    EXPECT_EQ(run.exitStatus, 1);
    const std::string lines = StatusProgramFixture::contentOf(journal);
    EXPECT_EQ(lines.rfind("<3>[Alert] Cannot connect to the system bus: ", 0), 0u) << lines;
    EXPECT_NE(lines.find("\n<3>Moorline_Process: Cannot connect to the system bus: "),
              std::string::npos)
        << lines;

    auto elsewhere = environment;
    elsewhere["JOURNAL_STREAM"] = "1:1";
    const auto plain = runProgram(program("Moorline_Process"), {}, elsewhere);
    EXPECT_EQ(plain.output.rfind("[Alert] Cannot connect to the system bus: ", 0), 0u)
        << plain.output;
    EXPECT_EQ(plain.error.rfind("Moorline_Process: Cannot connect", 0), 0u) << plain.error;
}

// The words bash offers after what was typed.
TEST(ProgramConventions, BashCompletesMoorlinectl) {
    const std::string file = std::string(MOORLINE_SOURCE_DIR) + "/resources/completion/moorlinectl";
    const std::pair<std::string, std::string> cases[] = {
        {"moorlinectl ''", "status dock log models --help --version"},
        {"moorlinectl lo", "log"},
        {"moorlinectl log --", "--follow --json"},
        {"moorlinectl status --", "--json"},
    };
    for (const auto& [typed, offered] : cases) {
        const std::string script = "source '" + file + "'; COMP_WORDS=(" + typed +
                                   "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _moorlinectl; "
                                   "echo \"${COMPREPLY[*]}\"";
        const auto run = runProgram("bash", {"-c", script});
        EXPECT_EQ(run.output, offered + "\n") << typed << run.error;
    }
}

} // namespace
} // namespace moorline::test
