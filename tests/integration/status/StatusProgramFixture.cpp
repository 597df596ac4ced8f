/*
 * Runs the suite's programs as child processes under a temporary install root and collects what
 * they print, what they exit with and what they write to files. A test first brings up a monitor
 * or simulator with start or startSimulator, then queries it through ctl or ctlJson, and ends it
 * with quit. The shared root ties these together: both sides get it as MOORLINE_ROOT. Failed
 * checks are recorded without stopping the test, so callers must look at the returned optionals
 * themselves.
 */
#include "tests/integration/status/StatusProgramFixture.h"

#include "common/AtomicFile.h"

#include <sys/stat.h>

namespace moorline::test {

namespace {
constexpr const char* kName = "com.varnholt.process.moorline";
}

std::string StatusProgramFixture::program(const std::string& name) {
    return std::string(MOORLINE_BIN_DIR) + "/" + name;
}

void StatusProgramFixture::SetUp() {
    if (!bus->started())
        GTEST_SKIP() << "no private bus: " << bus->error();
}

std::optional<ChildProcess>
StatusProgramFixture::start(const std::string& name, const std::vector<std::string>& arguments,
                            const std::map<std::string, std::optional<std::string>>& environment) {
    // emplace does not replace an existing key, so a MOORLINE_ROOT given by the caller wins over
    // the fixture's root.
    auto changes = environment;
    changes.emplace("MOORLINE_ROOT", root.path());
    ChildProcess::Options options;
    options.path = name.front() == '/' ? name : program(name);
    options.arguments = arguments;
    options.environment = environmentWith(changes);
    options.captureOutput = options.captureError = true;
    std::string error;
    auto child = ChildProcess::start(options, &error);
    EXPECT_TRUE(child) << error;
    return child;
}

std::optional<ChildProcess>
StatusProgramFixture::startSimulator(const std::string& scenario,
                                     const std::vector<std::string>& options, std::string& output) {
    const std::string file = root.writeFile("scenario.json", scenario);
    // As Moorline_Process: its journal lines too.
    std::vector<std::string> arguments = {"--serve-status", "--journal", "--root", root.path()};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.push_back(file);
    auto simulator = start("moorline-sim", arguments);
    // Waiting for this line keeps a test from querying the status before the scenario has run to
    // its end.
    if (simulator && !readOutputUntil(*simulator, "stays on the system bus", output)) {
        ADD_FAILURE() << "the simulator did not come to serve its status:\n" << output;
        return std::nullopt;
    }
    return simulator;
}

void StatusProgramFixture::quit(ChildProcess& monitor, std::string& output) {
    // With --print-reply dbus-send waits for the answer, so a refused or unanswered call shows in
    // its exit status.
    const auto quit =
        runProgram("dbus-send", {"--system", "--print-reply", std::string("--dest=") + kName,
                                 "/com/varnholt/Moorline/Application",
                                 "com.varnholt.Moorline.Application.Quit"});
    EXPECT_EQ(quit.exitStatus, 0) << quit.error;
    // The pipes are emptied before the wait, since a child blocked on a full pipe would never
    // exit.
    std::string rest, error;
    monitor.drain(&rest, &error);
    output += rest;
    EXPECT_EQ(monitor.wait(), 0) << output << error;
}

std::vector<std::string> StatusProgramFixture::onFile(const std::string& name,
                                                      const std::vector<std::string>& arguments,
                                                      const std::string& file) {
    // The shell takes the first word after the script as $0 and the rest as "$@", so arguments
    // need no quoting; the file name sits in single quotes and may not contain one. exec puts the
    // program in the shell's place, so its exit status is the one seen.
    std::vector<std::string> shell = {"-c", "exec \"$0\" \"$@\" >'" + file + "' 2>&1",
                                      program(name)};
    shell.insert(shell.end(), arguments.begin(), arguments.end());
    return shell;
}

std::string StatusProgramFixture::journalStream(const std::string& file) {
    // The value is device and inode in decimal: device 2049 and inode 77 give "2049:77". The file
    // must exist already.
    struct stat status {};
    EXPECT_EQ(::stat(file.c_str(), &status), 0) << file;
    return std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino);
}

std::string StatusProgramFixture::contentOf(const std::string& file) {
    std::string bytes;
    EXPECT_TRUE(readWholeFile(file, bytes)) << file;
    return bytes;
}

ProgramResult StatusProgramFixture::ctl(const std::vector<std::string>& arguments) {
    return runProgram(program("moorlinectl"), arguments, {{"MOORLINE_ROOT", root.path()}});
}

Json StatusProgramFixture::ctlJson(const std::string& command) {
    const auto result = ctl({command, "--json"});
    EXPECT_EQ(result.exitStatus, 0) << result.error;
    // With exceptions off, malformed text yields a discarded value, which the next check reports
    // together with the output.
    const Json json = Json::parse(result.output, nullptr, false);
    EXPECT_FALSE(json.is_discarded()) << result.output;
    return json;
}

} // namespace moorline::test
