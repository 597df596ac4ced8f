#include "common/MLTaskHelper.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace moorline;

namespace {

// An executable script in a temporary directory.
std::string script(const test::TempDir& dir, const std::string& name, const std::string& body) {
    const auto path = dir.writeFile(name, "#!/bin/sh\n" + body);
    ::chmod(path.c_str(), 0755);
    return path;
}

} // namespace

TEST(MLTaskHelper, ArgumentsArePassedAsGivenWithoutAShell) {
    test::TempDir dir;
    const auto args = script(dir, "args", "echo \"$#\"; for a in \"$@\"; do echo \"[$a]\"; done\n");
    EXPECT_EQ(MLTaskHelper::runTaskWithOutputAtPath(args, std::nullopt, true), "0\n");
    EXPECT_EQ(MLTaskHelper::runTaskWithOutputAtPath(
                  args, std::vector<std::string>{"a b", "it's", "$HOME", "*"}, true),
              "4\n[a b]\n[it's]\n[$HOME]\n[*]\n");
}

TEST(MLTaskHelper, LargeOutputOnBothStreamsIsDrainedCompletely) {
    test::TempDir dir;
    // One process alternates 4 KiB blocks between the two streams, 3 MiB each: reading one
    // stream to its end before the other would leave it blocked on a full pipe.
    const auto noisy = script(dir, "noisy",
                              "exec awk 'BEGIN { s = sprintf(\"%4096s\", \"\");\n"
                              "  for (i = 0; i < 768; i++) { printf \"%s\", s;\n"
                              "    printf \"%s\", s > \"/dev/stderr\" } }'\n");
    std::optional<std::string> out, err;
    MLTaskHelper::runTaskAtPath(noisy, std::nullopt, &out, &err, true);
    ASSERT_TRUE(out && err);
    EXPECT_EQ(out->size(), 768u * 4096);
    EXPECT_EQ(err->size(), 768u * 4096);

    const auto quiet = script(dir, "quiet", "exec head -c 3000000 /dev/zero\n");
    const auto big = MLTaskHelper::runTaskWithOutputAtPath(quiet, std::nullopt, true);
    ASSERT_TRUE(big);
    EXPECT_EQ(big->size(), 3000000u);
}

TEST(MLTaskHelper, OnlyTheGivenSlotsAreCapturedTheOtherStreamIsInherited) {
    test::TempDir dir;
    const auto both = script(dir, "both", "echo to-out; echo to-err >&2\n");
    std::optional<std::string> err;
    testing::internal::CaptureStdout();
    MLTaskHelper::runTaskAtPath(both, std::nullopt, nullptr, &err, true);
    const std::string inherited = testing::internal::GetCapturedStdout();
    EXPECT_EQ(err, "to-err\n");
    EXPECT_EQ(inherited, "to-out\n");
}

TEST(MLTaskHelper, MissingExecutableYieldsNoOutput) {
    std::optional<std::string> out = "stale", err = "stale";
    MLTaskHelper::runTaskAtPath("/nonexistent/tool", std::vector<std::string>{"x"}, &out, &err,
                                true);
    EXPECT_EQ(out, std::nullopt);
    EXPECT_EQ(err, std::nullopt);
    EXPECT_EQ(MLTaskHelper::runTaskWithOutputAtPath("/nonexistent/tool", std::nullopt, true),
              std::nullopt);
    MLTaskHelper::runTaskAtPath("/nonexistent/tool", std::nullopt); // no crash, nothing to see
}

TEST(MLTaskHelper, OutputIsDecodedAsAscii) {
    test::TempDir dir;
    const auto bytes = script(dir, "bytes", "printf 'a\\303\\251b\\n'\n");
    EXPECT_EQ(MLTaskHelper::runTaskWithOutputAtPath(bytes, std::nullopt, true), "ab\n");
}
