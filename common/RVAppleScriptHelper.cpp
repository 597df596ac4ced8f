#include "common/RVAppleScriptHelper.h"

#include "platform/ScriptRunner.h"

namespace moorline {

std::string RVAppleScriptHelper::shellQuote(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted.push_back(c);
    }
    quoted.push_back('\'');
    return quoted;
}

std::string RVAppleScriptHelper::commandLine(const std::string& command,
                                             const std::vector<std::string>& arguments) {
    if (arguments.empty())
        return command; // used as written: it may be a pipeline
    std::string line = shellQuote(command);
    for (const auto& argument : arguments) {
        line.push_back(' ');
        line += shellQuote(argument);
    }
    return line;
}

std::string RVAppleScriptHelper::scriptSource(const std::string& commandLine, bool asAdmin) {
    std::string escaped;
    for (const char c : commandLine) {
        if (c == '\\' || c == '"')
            escaped.push_back('\\');
        escaped.push_back(c);
    }
    std::string source = "do shell script \"" + escaped + "\"";
    if (asAdmin)
        source += " with administrator privileges";
    return source;
}

bool RVAppleScriptHelper::runProcess(const std::string& command,
                                     const std::vector<std::string>& arguments, std::string* output,
                                     std::string* error, bool asAdmin, ScriptRunner& runner) {
    const auto result = runner.run(scriptSource(commandLine(command, arguments), asAdmin));
    if (result.success) {
        if (output)
            *output = result.output;
        return true;
    }
    if (error && !result.briefError.empty())
        *error = result.briefError;
    return false;
}

bool RVAppleScriptHelper::runTask(const Task& task, std::string* output, std::string* error,
                                  bool asAdmin, ScriptRunner& runner) {
    return runProcess(task.path, task.arguments, output, error, asAdmin, runner);
}

bool RVAppleScriptHelper::runTasks(const std::vector<Task>& tasks, std::string* output,
                                   std::string* error, bool asAdmin, ScriptRunner& runner) {
    std::string line;
    for (const auto& task : tasks) {
        if (!line.empty())
            line += "; ";
        line += commandLine(task.path, task.arguments);
    }
    const auto result = runner.run(scriptSource(line, asAdmin));
    if (result.success) {
        if (output)
            *output = result.output;
        return true;
    }
    if (error && !result.fullError.empty())
        *error = result.fullError;
    return false;
}

std::optional<std::string> RVAppleScriptHelper::grepMacInterface(const std::string& interfaceName,
                                                                 ScriptRunner& runner) {
    std::string output;
    if (!runProcess("/sbin/ifconfig " + shellQuote(interfaceName) + " |grep ether", {}, &output,
                    nullptr, false, runner))
        return std::nullopt;
    constexpr size_t kAddressLength = 17;
    // ifconfig indents its "ether" line with a tab on the original platform and with spaces
    // (net-tools) on Linux; both forms are accepted.
    size_t start = std::string::npos;
    if (const auto tab = output.find("\tether "); tab != std::string::npos) {
        start = tab + 7;
    } else {
        for (size_t at = output.find(" ether "); at != std::string::npos;
             at = output.find(" ether ", at + 1)) {
            const size_t lineStart = output.rfind('\n', at);
            const size_t from = lineStart == std::string::npos ? 0 : lineStart + 1;
            if (output.find_first_not_of(" \t", from) == at + 1) {
                start = at + 7;
                break;
            }
        }
    }
    if (start == std::string::npos || output.size() - start < kAddressLength)
        return std::nullopt;
    return output.substr(start, kAddressLength);
}

} // namespace moorline
