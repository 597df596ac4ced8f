/*
 * Runs helper programs through ChildProcess and collects their results. environmentWith() builds
 * the changed environment that runProgram() hands over, while readOutputUntil() serves a child
 * that keeps running.
 */
#include "tests/support/RunProgram.h"

#include "common/ChildProcess.h"
#include "tests/support/OutputWatcher.h"

#include <unistd.h>

extern char** environ;

namespace moorline::test {

std::vector<std::string>
environmentWith(const std::map<std::string, std::optional<std::string>>& changes) {
    std::vector<std::string> result;
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        // A changed variable is left out here whether it gets a new value or none, so the old
        // value does not stand beside the new one.
        if (!changes.count(name))
            result.push_back(text);
    }
    for (const auto& [name, value] : changes)
        if (value)
            result.push_back(name + "=" + *value);
    return result;
}

ProgramResult runProgram(const std::string& path, const std::vector<std::string>& arguments,
                         const std::map<std::string, std::optional<std::string>>& environment) {
    ChildProcess::Options options;
    options.path = path;
    options.arguments = arguments;
    options.searchPath = path.find('/') == std::string::npos;
    if (!environment.empty())
        options.environment = environmentWith(environment);
    options.captureOutput = true;
    options.captureError = true;
    const auto run = ChildProcess::run(options);
    ProgramResult result;
    result.started = run.started;
    result.exitStatus = run.exitStatus;
    result.output = run.output;
    // When the start failed, this field carries the reason for that instead of the program's
    // standard error.
    result.error = run.started ? run.error : run.startError;
    return result;
}

bool readOutputUntil(ChildProcess& child, const std::string& text, std::string& output,
                     std::chrono::milliseconds limit) {
    // Text gathered by earlier calls goes in first, and the watcher's whole text comes back, also
    // when the wanted text was not found.
    OutputWatcher watcher(child.outputFd(), std::move(output));
    const bool found = watcher.found(text, limit);
    output = watcher.text();
    return found;
}

} // namespace moorline::test
