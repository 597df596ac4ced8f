#include "platform/linux/LinuxScriptRunner.h"

#include "common/ChildProcess.h"

#include <unistd.h>

namespace moorline {

namespace {

constexpr std::string_view kPrefix = "do shell script \"";
constexpr std::string_view kAdminSuffix = " with administrator privileges";

std::string withoutTrailingNewline(std::string text) {
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

} // namespace

LinuxScriptRunner::LinuxScriptRunner() : LinuxScriptRunner(::geteuid() == 0, "/usr/bin/pkexec") {}

LinuxScriptRunner::LinuxScriptRunner(bool runningAsRoot, std::string pkexecPath)
    : runningAsRoot_(runningAsRoot), pkexecPath_(std::move(pkexecPath)) {}

std::optional<LinuxScriptRunner::Script> LinuxScriptRunner::parse(const std::string& source) {
    if (source.compare(0, kPrefix.size(), kPrefix) != 0)
        return std::nullopt;
    Script script;
    size_t i = kPrefix.size();
    for (;; ++i) {
        if (i >= source.size())
            return std::nullopt; // unterminated literal
        const char c = source[i];
        if (c == '"')
            break;
        if (c == '\\') {
            // Only the two escapes the suite writes: \\ and \".
            if (i + 1 >= source.size() || (source[i + 1] != '\\' && source[i + 1] != '"'))
                return std::nullopt;
            script.commandLine.push_back(source[++i]);
        } else {
            script.commandLine.push_back(c);
        }
    }
    const std::string_view rest = std::string_view(source).substr(i + 1);
    if (rest.empty())
        return script;
    if (rest == kAdminSuffix) {
        script.asAdmin = true;
        return script;
    }
    return std::nullopt;
}

std::optional<std::string> LinuxScriptRunner::commandNotFound(const std::string& shellError) {
    // dash: "/bin/sh: 1: NAME: not found"; the first line is the one that counts.
    const std::string line = shellError.substr(0, shellError.find('\n'));
    constexpr std::string_view kShell = "/bin/sh: ";
    constexpr std::string_view kNotFound = ": not found";
    if (line.compare(0, kShell.size(), kShell) != 0 || line.size() < kNotFound.size() ||
        line.compare(line.size() - kNotFound.size(), kNotFound.size(), kNotFound) != 0)
        return std::nullopt;
    std::string rest = line.substr(kShell.size(), line.size() - kShell.size() - kNotFound.size());
    // The line number before the name.
    const auto colon = rest.find(": ");
    if (colon != std::string::npos && rest.find_first_not_of("0123456789") == colon && colon > 0)
        rest = rest.substr(colon + 2);
    if (rest.empty())
        return std::nullopt;
    return rest;
}

std::optional<std::string> LinuxScriptRunner::singleProgram(const std::string& commandLine) {
    std::string path = commandLine;
    if (path.size() >= 2 && path.front() == '\'' && path.back() == '\'')
        path = path.substr(1, path.size() - 2);
    if (path.empty() || path.front() != '/')
        return std::nullopt;
    for (const char c : path) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '/' || c == '.' || c == '_' || c == '+' ||
                           c == '-';
        if (!plain)
            return std::nullopt;
    }
    return path;
}

ScriptRunner::Result LinuxScriptRunner::run(const std::string& scriptSource) {
    Result result;
    const auto script = parse(scriptSource);
    if (!script) {
        result.briefError = "Refused: not a shell command script";
        result.fullError = result.briefError + ": " + scriptSource;
        result.failure = Failure::Refused;
        return result;
    }
    const bool throughPkexec = script->asAdmin && !runningAsRoot_;
    const auto missing = [&result](const std::string& program) {
        result.briefError = program + " does not exist";
        result.fullError = result.briefError;
        result.failure = Failure::ProgramMissing;
        result.program = program;
        return result;
    };
    if (const auto program = singleProgram(script->commandLine);
        program && ::access(program->c_str(), X_OK) != 0)
        return missing(*program);
    if (throughPkexec && ::access(pkexecPath_.c_str(), X_OK) != 0)
        return missing(pkexecPath_);
    ChildProcess::Options options;
    if (throughPkexec) {
        options.path = pkexecPath_;
        if (const auto program = singleProgram(script->commandLine))
            options.arguments = {*program};
        else
            options.arguments = {"/bin/sh", "-c", script->commandLine};
    } else {
        options.path = "/bin/sh";
        options.arguments = {"-c", script->commandLine};
    }
    options.captureOutput = true;
    options.captureError = true;
    const auto run = ChildProcess::run(options);
    if (!run.started) {
        result.briefError = run.startError;
        result.fullError = run.startError;
        result.failure = Failure::CommandFailed;
        return result;
    }
    if (run.exitStatus == 0) {
        result.success = true;
        result.output = withoutTrailingNewline(run.output);
        return result;
    }
    const std::string status = run.exitStatus < 0
                                   ? std::string("was killed by a signal")
                                   : "exited with status " + std::to_string(run.exitStatus);
    result.briefError = withoutTrailingNewline(run.error);
    // pkexec ends with 126 when the password prompt was dismissed or refused, and 127 when no
    // authorization could be had at all (no agent, no rights); it may say nothing itself.
    result.failure = Failure::CommandFailed;
    if (result.briefError.empty() && throughPkexec && run.exitStatus == 126) {
        result.briefError = "Administrator rights were not granted";
        result.failure = Failure::RightsRefused;
    } else if (result.briefError.empty() && throughPkexec && run.exitStatus == 127) {
        result.briefError = "Administrator rights could not be asked for";
        result.failure = Failure::RightsUnavailable;
    } else if (const auto name = commandNotFound(result.briefError);
               name && run.exitStatus == 127) {
        result.failure = Failure::ProgramMissing;
        result.program = *name;
    }
    if (result.briefError.empty())
        result.briefError = "The command " + status;
    result.fullError = result.briefError + " (the command " + status + ")";
    return result;
}

} // namespace moorline
