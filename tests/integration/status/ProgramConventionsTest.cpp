// The command-line conventions of the suite's own programs, and their faults in the journal.
#include "common/Version.h"
#include "tests/integration/status/StatusProgramFixture.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sys/stat.h>

namespace moorline::test {
namespace {

std::string program(const std::string& name) {
    return std::string(MOORLINE_BIN_DIR) + "/" + name;
}

// Every regular file and directory under the directory, with the bytes of the files.
std::map<std::string, std::string> filesUnder(const std::string& directory) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(directory)) {
        std::string bytes;
        if (entry.is_regular_file()) {
            std::ifstream in(entry.path(), std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        files[entry.path().string()] = bytes;
    }
    return files;
}

// Every installed program, and the uninstall script: --help and --version answer on standard
// output and exit 0; an unknown option exits 2 with the usage on standard error; none of them
// starts the program's work, so nothing under the install root, the temporary directory or
// the home directory changes (as root the importer would import the setup file there, the
// settings tool rewrite the settings), and no bus is needed.
TEST(ProgramConventions, HelpVersionAndUsageErrorsOfEveryProgram) {
    const TempDir root;
    const std::string bin = MOORLINE_BIN_DIR;
    const std::vector<std::pair<std::string, std::string>> programs{
        {"Moorline", bin + "/Moorline"},
        {"Moorline_Uninstaller", bin + "/Moorline_Uninstaller"},
        {"Moorline_Controller", bin + "/Moorline_Controller"},
        {"Moorline_SetupImporter", bin + "/Moorline_SetupImporter"},
        {"Moorline_Process", bin + "/Moorline_Process"},
        {"moorline-probe", bin + "/moorline-probe"},
        {"moorline-loghost", bin + "/moorline-loghost"},
        {"moorline-sim", bin + "/moorline-sim"},
        {"moorlinectl", bin + "/moorlinectl"},
        {"uninstall", bin + "/../share/moorline/install/uninstall"},
    };
    root.writeFile("var/lib/moorline/configuation.plist",
                   "<plist version=\"1.0\"><dict/></plist>\n");
    ::chmod(root.writeFile("tmp/setup.ini", "[val]\nLogEnable=1\n").c_str(), 0644);
    std::filesystem::create_directories(root / "home");
    // Qt's programs want a runtime directory of their own (mode 0700) before they read options.
    std::filesystem::create_directories(root / "run");
    std::filesystem::permissions(root / "run", std::filesystem::perms::owner_all);
    const std::map<std::string, std::optional<std::string>> environment = {
        {"MOORLINE_ROOT", root.path()},
        {"TMPDIR", root / "tmp"},
        {"HOME", root / "home"},
        {"XDG_RUNTIME_DIR", root / "run"},
        {"QT_QPA_PLATFORM", "offscreen"},
        {"DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/bus"},
        {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus"}};
    const auto before = filesUnder(root.path());
    for (const auto& [name, path] : programs) {
        SCOPED_TRACE(name);
        const std::string usage = "usage: " + name;

        const auto help = runProgram(path, {"--help"}, environment);
        EXPECT_EQ(help.exitStatus, 0);
        EXPECT_EQ(help.output.rfind(usage, 0), 0u) << help.output;
        EXPECT_EQ(help.error, "");

        const auto version = runProgram(path, {"--version"}, environment);
        EXPECT_EQ(version.exitStatus, 0);
        EXPECT_EQ(version.output, name + " " + std::string(suiteVersion()) + "\n");
        EXPECT_EQ(version.error, "");

        for (const std::string option : {"--no-such-option", "-x"}) {
            SCOPED_TRACE(option);
            const auto wrong = runProgram(path, {option}, environment);
            EXPECT_EQ(wrong.exitStatus, 2);
            EXPECT_EQ(wrong.output, "");
            EXPECT_NE(wrong.error.find(option), std::string::npos) << wrong.error;
            EXPECT_NE(wrong.error.find(usage), std::string::npos) << wrong.error;
        }
        EXPECT_EQ(filesUnder(root.path()), before) << "a program started its work";
    }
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
