#pragma once

#include <string>

namespace moorline {

// Runs a script source of the form `do shell script "..."` (optionally followed by
// ` with administrator privileges`).
class ScriptRunner {
public:
    // Why a script failed, for a message in the user's language; briefError stays the runner's
    // own text (English, for logs).
    enum class Failure {
        None,
        Refused,           // not a script source the runner runs
        RightsRefused,     // the password prompt was dismissed or refused
        RightsUnavailable, // administrator rights could not be asked for at all
        ProgramMissing,    // program names the program that does not exist
        CommandFailed,     // the command ran and failed; briefError is what it said
    };
    struct Result {
        bool success = false;
        std::string output;     // the command's standard output on success
        std::string briefError; // short message on failure
        std::string fullError;  // long message on failure
        Failure failure = Failure::None;
        std::string program; // with Failure::ProgramMissing
    };
    virtual ~ScriptRunner() = default;
    virtual Result run(const std::string& scriptSource) = 0;
};

} // namespace moorline
