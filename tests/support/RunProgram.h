#pragma once

#include "common/ChildProcess.h"

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace moorline::test {

struct ProgramResult {
    bool started = false;
    int exitStatus = -1; // -1 when the program did not exit normally
    std::string output;
    std::string error;
};

// Runs a program (no shell; a bare name is looked up in PATH) with the arguments, our environment
// changed by the given entries (an entry of none removes the variable), and captures its standard
// output and error.
ProgramResult runProgram(const std::string& path, const std::vector<std::string>& arguments = {},
                         const std::map<std::string, std::optional<std::string>>& environment = {});

// Our environment with the given changes, as NAME=VALUE entries.
std::vector<std::string>
environmentWith(const std::map<std::string, std::optional<std::string>>& changes);

// Reads a started child's captured standard output into output until it holds text. False
// when the output ends or the time is up first.
bool readOutputUntil(ChildProcess& child, const std::string& text, std::string& output,
                     std::chrono::milliseconds limit = std::chrono::seconds(30));

} // namespace moorline::test
