#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace moorline {

// The command-line conventions of every program of the suite:
// "--help" prints the usage on standard output and "--version" the program's name and the
// suite's version, both exit 0 and neither starts the program's work; a usage error prints what
// is wrong and the usage on standard error and exits 2.
//
// A program whose parser walks its options calls answer() for each option it does not know
// itself; one without a parser of its own (or with a foreign one, such as Qt's) calls
// answerHelpOrVersion() first thing in main().
class ProgramCommandLine {
public:
    static constexpr int kSuccess = 0;
    static constexpr int kUsageError = 2;

    // usage: the whole text, starting "usage: <program> ..." and ending in a newline.
    ProgramCommandLine(std::string program, std::string usage)
        : program_(std::move(program)), usage_(std::move(usage)) {}

    const std::string& program() const { return program_; }
    const std::string& usage() const { return usage_; }

    // For "--help" or "--version": prints the answer on out and returns the exit status.
    // None for any other argument.
    std::optional<int> answer(std::string_view argument, std::ostream& out) const;
    // The same for the first of the arguments (argv[1] on, up to a "--") that asks for help or
    // the version.
    std::optional<int> answerHelpOrVersion(int argc, const char* const* argv,
                                           std::ostream& out) const;
    // "<program> <version>" and a newline.
    void printVersion(std::ostream& out) const;
    // Prints "<program>: <problem>" and the usage on err; returns the exit status.
    int usageError(std::string_view problem, std::ostream& err) const;

private:
    std::string program_;
    std::string usage_;
};

} // namespace moorline
