#include "tests/support/RunProgram.h"

#include "common/ChildProcess.h"

#include <poll.h>
#include <unistd.h>

extern char** environ;

namespace moorline::test {

std::vector<std::string>
environmentWith(const std::map<std::string, std::optional<std::string>>& changes) {
    std::vector<std::string> result;
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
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
    result.error = run.started ? run.error : run.startError;
    return result;
}

bool readOutputUntil(ChildProcess& child, const std::string& text, std::string& output,
                     std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (output.find(text) == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd ready{child.outputFd(), POLLIN, 0};
        if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = ::read(child.outputFd(), buffer, sizeof buffer);
        if (n <= 0)
            return false;
        output.append(buffer, static_cast<size_t>(n));
    }
    return true;
}

} // namespace moorline::test
