#include "common/ProgramCommandLine.h"

#include "common/Version.h"

namespace moorline {

std::optional<int> ProgramCommandLine::answer(std::string_view argument, std::ostream& out) const {
    if (argument == "--help") {
        out << usage_ << std::flush;
        return kSuccess;
    }
    if (argument == "--version") {
        printVersion(out);
        return kSuccess;
    }
    return std::nullopt;
}

std::optional<int> ProgramCommandLine::answerHelpOrVersion(int argc, const char* const* argv,
                                                           std::ostream& out) const {
    for (int i = 1; i < argc && argv[i]; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--")
            break;
        if (const auto status = answer(argument, out))
            return status;
    }
    return std::nullopt;
}

void ProgramCommandLine::printVersion(std::ostream& out) const {
    out << program_ << ' ' << suiteVersion() << '\n' << std::flush;
}

int ProgramCommandLine::usageError(std::string_view problem, std::ostream& err) const {
    err << program_ << ": " << problem << '\n' << usage_ << std::flush;
    return kUsageError;
}

} // namespace moorline
