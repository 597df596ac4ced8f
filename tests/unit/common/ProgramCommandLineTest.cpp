#include "common/ProgramCommandLine.h"
#include "common/Version.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace moorline;

TEST(ProgramCommandLine, HelpVersionAndUsageErrors) {
    const ProgramCommandLine line("moorline-demo", "usage: moorline-demo [--fast]\n");
    std::ostringstream out, err;
    EXPECT_EQ(line.answer("--help", out), 0);
    EXPECT_EQ(out.str(), "usage: moorline-demo [--fast]\n");

    out.str("");
    EXPECT_EQ(line.answer("--version", out), 0);
    EXPECT_EQ(out.str(), "moorline-demo " + std::string(suiteVersion()) + "\n");
    EXPECT_EQ(std::string(suiteVersion()).find_first_not_of("0123456789."), std::string::npos);

    out.str("");
    EXPECT_EQ(line.answer("--fast", out), std::nullopt);
    EXPECT_EQ(line.answer("-h", out), std::nullopt) << "only the long forms";
    EXPECT_EQ(out.str(), "");

    EXPECT_EQ(line.usageError("unknown option --slow", err), 2);
    EXPECT_EQ(err.str(), "moorline-demo: unknown option --slow\nusage: moorline-demo [--fast]\n");
}

TEST(ProgramCommandLine, TheFirstRequestBeforeADoubleDashIsAnswered) {
    const ProgramCommandLine line("p", "usage: p\n");
    struct Case {
        std::vector<const char*> argv;
        std::optional<std::string> answer;
    } cases[] = {
        {{"p"}, std::nullopt},
        {{"p", "--fast"}, std::nullopt},
        {{"p", "--fast", "--version", "--help"}, "p " + std::string(suiteVersion()) + "\n"},
        {{"p", "--help", "--version"}, "usage: p\n"},
        {{"p", "--", "--help"}, std::nullopt},
    };
    for (const auto& c : cases) {
        std::ostringstream out;
        const auto status =
            line.answerHelpOrVersion(static_cast<int>(c.argv.size()), c.argv.data(), out);
        EXPECT_EQ(status.has_value(), c.answer.has_value()) << c.argv.size();
        EXPECT_EQ(out.str(), c.answer.value_or(""));
    }
}
