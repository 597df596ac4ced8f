#pragma once

#include "platform/ScriptRunner.h"

#include <optional>
#include <string>

namespace moorline {

// Runs exactly the script sources the suite builds: `do shell script "<line>"`, optionally
// followed by ` with administrator privileges`. The string literal's escaping is undone and the
// line runs with /bin/sh -c; administrator rights come from pkexec, or the line runs directly
// when this process already is root. A line that is one program path alone (the uninstall
// script) is handed to pkexec as that program, so that polkit names the action installed for
// it in its password prompt. Success means /bin/sh exited with status 0; on failure the
// brief error is the command's standard error. Any other source is refused and never run. A
// single program that does not exist, or a missing pkexec, is reported as missing before
// anything runs (no password prompt for nothing), and so is a command the shell did not find.
class LinuxScriptRunner : public ScriptRunner {
public:
    struct Script {
        std::string commandLine;
        bool asAdmin = false;
        bool operator==(const Script&) const = default;
    };

    LinuxScriptRunner();
    LinuxScriptRunner(bool runningAsRoot, std::string pkexecPath);

    Result run(const std::string& scriptSource) override;

    // The command line of an accepted source, or none.
    static std::optional<Script> parse(const std::string& scriptSource);
    // The program of a command line that is nothing but one absolute path, written plainly
    // (letters, digits and / . _ + - only) or in single quotes; none otherwise.
    static std::optional<std::string> singleProgram(const std::string& commandLine);
    // The command that /bin/sh reports as not found ("/bin/sh: 1: NAME: not found"), if any.
    static std::optional<std::string> commandNotFound(const std::string& shellError);

private:
    bool runningAsRoot_;
    std::string pkexecPath_;
};

} // namespace moorline
