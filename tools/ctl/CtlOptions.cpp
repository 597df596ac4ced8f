/*
 * Turns the arguments of moorlinectl into a CtlOptions or an exit status. Each argument is offered
 * first to the shared ProgramCommandLine, then tried as an option, and last as a command word from
 * kCommands. Rules about combinations wait until the loop is over, so options may stand before or
 * after the command.
 */
#include "tools/ctl/CtlOptions.h"

#include <algorithm>
#include <array>
#include <utility>

namespace moorline {

namespace {

constexpr const char* kUsage =
    "usage: moorlinectl COMMAND [--json]\n"
    "       moorlinectl --help | --version\n"
    "Shows what the Moorline dock monitor is doing.\n"
    "  status          a summary: the application gate, polling, the dock, Wi-Fi and the dock's\n"
    "                  adapter, the configuration applied, the log upload, the model database\n"
    "                  and the last fault\n"
    "  dock            the recognised dock and its devices, or why none is recognised\n"
    "  log [--follow]  the event log's records (those not uploaded yet); --follow keeps\n"
    "                  printing new records as the monitor writes them\n"
    "  models          the installed dock model database: its date and models\n"
    "  --json          JSON for scripts (log: one record per line)\n"
    "Exit status: 0 done, 1 the monitor or its files cannot be reached, 2 a usage error.\n";

// A new command needs a row here, a larger count and a line in kUsage. A count larger than the
// rows would leave a null name, which parse() must not compare with.
constexpr std::array<std::pair<const char*, CtlOptions::Command>, 4> kCommands = {{
    {"status", CtlOptions::Command::Status},
    {"dock", CtlOptions::Command::Dock},
    {"log", CtlOptions::Command::Log},
    {"models", CtlOptions::Command::Models},
}};

} // namespace

const ProgramCommandLine& CtlOptions::commandLine() {
    static const ProgramCommandLine line("moorlinectl", kUsage);
    return line;
}

std::variant<CtlOptions, int> CtlOptions::parse(const std::vector<std::string>& arguments,
                                                std::ostream& out, std::ostream& err) {
    const ProgramCommandLine& line = commandLine();
    CtlOptions options;
    bool haveCommand = false;
    for (const auto& argument : arguments) {
        // Arguments are judged from left to right, so an unknown word before a help option is
        // reported instead of the help being shown.
        if (const auto status = line.answer(argument, out))
            return *status;
        if (argument == "--json") {
            options.json = true;
        } else if (argument == "--follow") {
            // Only noted here, because "--follow log" is valid and the command may not be known
            // yet.
            options.follow = true;
        } else if (!argument.empty() && argument[0] == '-') {
            return line.usageError("unknown option " + argument, err);
        } else if (haveCommand) {
            // Refused before it is looked up, so even "status status" ends here.
            return line.usageError("one command at a time (" + argument + ")", err);
        } else {
            const auto it =
                std::find_if(kCommands.begin(), kCommands.end(),
                             [&](const auto& entry) { return argument == entry.first; });
            if (it == kCommands.end())
                return line.usageError("unknown command " + argument, err);
            options.command = it->second;
            haveCommand = true;
        }
    }
    // Needed because command defaults to Status; without this check an empty command line would
    // pass as "status".
    if (!haveCommand)
        return line.usageError("a command is needed", err);
    if (options.follow && options.command != Command::Log)
        return line.usageError("--follow goes with log only", err);
    return options;
}

} // namespace moorline
