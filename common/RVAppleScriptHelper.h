#pragma once

#include <optional>
#include <string>
#include <vector>

namespace moorline {

class ScriptRunner;

// Runs a shell command line through the script runner, optionally with administrator rights.
// The command lines and script sources built here are the contract with the runner.
class RVAppleScriptHelper {
public:
    struct Task {
        std::string path;
        std::vector<std::string> arguments;
    };

    static bool runProcess(const std::string& command, const std::vector<std::string>& arguments,
                           std::string* output, std::string* error, bool asAdmin,
                           ScriptRunner& runner);
    static bool runTask(const Task& task, std::string* output, std::string* error, bool asAdmin,
                        ScriptRunner& runner);
    static bool runTasks(const std::vector<Task>& tasks, std::string* output, std::string* error,
                         bool asAdmin, ScriptRunner& runner);
    static std::optional<std::string> grepMacInterface(const std::string& interfaceName,
                                                       ScriptRunner& runner);

    // Building blocks, public so the exact texts can be checked.
    static std::string shellQuote(const std::string& text);
    static std::string commandLine(const std::string& command,
                                   const std::vector<std::string>& arguments);
    static std::string scriptSource(const std::string& commandLine, bool asAdmin);
};

} // namespace moorline
