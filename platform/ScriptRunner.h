#pragma once

#include <string>

namespace moorline {

// Runs a script source of the form `do shell script "..."` (optionally followed by
// ` with administrator privileges`).
class ScriptRunner {
public:
    struct Result {
        bool success = false;
        std::string output;       // the command's standard output on success
        std::string briefError;   // short message on failure
        std::string fullError;    // long message on failure
    };
    virtual ~ScriptRunner() = default;
    virtual Result run(const std::string& scriptSource) = 0;
};

} // namespace moorline
