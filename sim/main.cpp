// moorline-sim: the dock monitor on simulated hardware, driven by a scenario file.
#include "common/ProgramCommandLine.h"
#include "sim/Scenario.h"
#include "sim/Simulator.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

using namespace moorline;

namespace {

// Turns the command line into a Simulator::Options and one scenario path, then hands both to a
// Simulator whose result becomes the exit status. A table pairs each option with a function that
// checks its value and writes it into the shared options object, so the argument loop knows no
// option by name. Rules that involve several options are checked only after the loop, which leaves
// their order on the command line free. The scenario is loaded last, and nothing is simulated
// unless it loads.
constexpr const char* kUsage =
    "usage: moorline-sim [options] [SCENARIO.json]\n"
    "Runs the dock monitor on a recorded dock, simulated network links and displays, and prints\n"
    "what it does. Without a scenario the built-in one (a whole docking) runs.\n"
    "  --root DIR     install root to use (default: a new directory under $TMPDIR or /tmp)\n"
    "  --bus FILE     recorded bus of the dock (default: the scenario's, else the sample dock)\n"
    "  --models DIR   dock model database to install (default: the scenario's, else the\n"
    "                 sample database)\n"
    "  --pace MS      real milliseconds per tick (default 0: ticks on a virtual clock)\n"
    "  --netns        real veth links in a private network namespace (needs root)\n"
    "  --networkmanager\n"
    "                 with --netns: a NetworkManager of the simulator's own, on a private\n"
    "                 system bus, manages the links, and the monitor drives it\n"
    "  --system-bus   notifications between programs on the D-Bus system bus, so that the\n"
    "                 tray program and Moorline_Controller on the same --root reach the\n"
    "                 simulated monitor (use with --pace)\n"
    "  --log-host HOST:PORT\n"
    "                 upload the event log to that log host (\"AutoUploadLog\" on)\n"
    "  --serve-status own the monitor's name on the system bus and show its status object\n"
    "                 there, as Moorline_Process does, during the scenario and after it until\n"
    "                 Quit, SIGTERM or SIGINT (for moorlinectl; use with --pace to watch)\n"
    "  --journal      also print the monitor's journal lines (its start, the dock recognised\n"
    "                 and lost, Wi-Fi and addresses changed), which the timeline already tells\n"
    "  --help         this text\n"
    "  --version      the suite's version\n"
    "The scenario format is described in docs/simulator.md.\n";

// One command-line option: whether it takes a value, and what it does with it.
struct Option {
    const char* name;
    bool takesValue;
    // Returns false to reject the value, which ends the program with a usage error. Options
    // without a value are called with an empty string and ignore it.
    std::function<bool(const std::string& value)> apply;
};

// Finds the built-in scenario relative to the running executable, so neither the working directory
// nor argv[0] matters: /opt/m/bin/moorline-sim gives /opt/m/share/moorline/scenarios/default.json.
// Whether that file exists is not checked here; loading it will tell.
std::optional<std::string> defaultScenario() {
    std::error_code error;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return std::nullopt;
    return (executable.parent_path().parent_path() / "share" / "moorline" / "scenarios" /
            "default.json")
        .string();
}

} // namespace

int main(int argc, char** argv) {
    const ProgramCommandLine commandLine("moorline-sim", kUsage);
    Simulator::Options options;
    std::optional<std::string> scenarioPath;

    // The functions hold a reference to options, so the table must not outlive it. In
    // "options.root = v, true" the comma operator assigns first and then yields true as the
    // verdict; the flags return the true they have just assigned.
    const std::vector<Option> table = {
        {"--root", true, [&](const std::string& v) { return options.root = v, true; }},
        {"--bus", true, [&](const std::string& v) { return options.bus = v, true; }},
        {"--models", true, [&](const std::string& v) { return options.models = v, true; }},
        {"--pace", true,
         [&](const std::string& v) {
             try {
                 options.paceMilliseconds = std::stoi(v);
             } catch (const std::exception&) {
                 // std::stoi throws both for text without a leading number and for one that does
                 // not fit an int.
                 return false;
             }
             // The value is already stored when the range is checked. That is harmless because a
             // false result makes main return before options is used.
             return options.paceMilliseconds >= 0 && options.paceMilliseconds <= 60000;
         }},
        {"--netns", false, [&](const std::string&) { return options.netns = true; }},
        {"--networkmanager", false,
         [&](const std::string&) { return options.networkManager = true; }},
        {"--system-bus", false, [&](const std::string&) { return options.systemBus = true; }},
        {"--log-host", true,
         [&](const std::string& v) {
             // The last colon separates the port, so a host may contain colons itself: "::1:5140"
             // gives host "::1" and port 5140.
             const auto colon = v.rfind(':');
             if (colon == std::string::npos || colon == 0)
                 return false;
             int port = 0;
             try {
                 size_t used = 0;
                 port = std::stoi(v.substr(colon + 1), &used);
                 // The whole rest must be the number. For "loghost:5140" that is 12 - 7 - 1 = 4
                 // characters, all used; "loghost:51x" uses 2 of 3 and is refused.
                 if (used != v.size() - colon - 1)
                     return false;
             } catch (const std::exception&) {
                 return false;
             }
             if (port < 1 || port > 65535)
                 return false;
             options.logHost = Simulator::LogHost{v.substr(0, colon), port};
             return true;
         }},
        {"--serve-status", false, [&](const std::string&) { return options.serveStatus = true; }},
        {"--journal", false, [&](const std::string&) { return options.journal = true; }},
    };

    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // Asked before the table is searched, since --help and --version have no entry there.
        if (const auto status = commandLine.answer(argument, std::cout))
            return *status;
        // Anything that starts with a dash is an option (a scenario file named so is ./-name).
        if (argument.size() < 2 || argument[0] != '-') {
            // A lone "-" also gets here and counts as a scenario path.
            if (scenarioPath)
                return commandLine.usageError("only one scenario at a time", std::cerr);
            scenarioPath = argument;
            continue;
        }
        const auto option = std::find_if(table.begin(), table.end(),
                                         [&](const Option& o) { return argument == o.name; });
        if (option == table.end())
            return commandLine.usageError("unknown option " + argument, std::cerr);
        std::string value;
        if (option->takesValue) {
            if (i + 1 >= argc)
                return commandLine.usageError(argument + " needs a value", std::cerr);
            // Advancing i keeps the loop from seeing the value as an argument of its own, so it
            // may start with a dash. When an option is repeated, the last value stands.
            value = argv[++i];
        }
        if (!option->apply(value))
            return commandLine.usageError("bad value for " + argument + ": " + value, std::cerr);
    }

    // NetworkManager runs on a private system bus, which programs outside cannot reach.
    if (options.networkManager && !options.netns)
        return commandLine.usageError("--networkmanager needs --netns", std::cerr);
    if (options.networkManager && (options.systemBus || options.serveStatus))
        return commandLine.usageError(
            "--networkmanager cannot be combined with --system-bus or --serve-status", std::cerr);

    if (!scenarioPath)
        scenarioPath = defaultScenario();
    std::string error;
    const auto scenario = scenarioPath ? Scenario::fromFile(*scenarioPath, &error) : std::nullopt;
    if (!scenario) {
        std::cerr << "moorline-sim: " << scenarioPath.value_or("scenario") << ": " << error << "\n";
        return 2;
    }
    // Empty when the path is a bare file name: "runs/a.json" gives "runs", "a.json" gives "".
    // Dereferencing is valid because a scenario can only have been loaded from a path.
    options.scenarioDirectory = std::filesystem::path(*scenarioPath).parent_path().string();
    Simulator simulator(options, std::cout, std::cerr);
    return simulator.run(*scenario);
}
