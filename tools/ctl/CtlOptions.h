#pragma once

#include "common/ProgramCommandLine.h"

#include <ostream>
#include <string>
#include <variant>
#include <vector>

namespace moorline {

// The command line of moorlinectl: one command and its options.
//   moorlinectl status [--json]
//   moorlinectl dock [--json]
//   moorlinectl log [--follow] [--json]
//   moorlinectl models [--json]
struct CtlOptions {
    enum class Command { Status, Dock, Log, Models };

    Command command = Command::Status;
    bool json = false;
    bool follow = false;

    static const ProgramCommandLine& commandLine();

    // The options, or the exit status when the arguments asked for help or the version (the
    // answer printed on out) or were wrong (what is wrong and the usage printed on err).
    static std::variant<CtlOptions, int> parse(const std::vector<std::string>& arguments,
                                               std::ostream& out, std::ostream& err);
};

} // namespace moorline
