#include "common/RVLog.h"

#include <gtest/gtest.h>

using namespace moorline;

TEST(RVLogConfig, GateTable) {
    const RVLogConfig daemon(12, 2);
    struct Case {
        unsigned tag, level;
        bool prints;
    } cases[] = {
        {0xFFFFFFFF, RVLogLevelAlert, true}, {0xFFFFFFFF, RVLogLevelWarn, false},
        {4, RVLogLevelAlert, true},          {8, RVLogLevelAlert, true},
        {16, RVLogLevelAlert, false},        {4, RVLogLevelWarn, false},
        {2, RVLogLevelAlert, false},         {4, 7, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(daemon.canLog(c.tag, c.level), c.prints) << c.tag << "/" << c.level;
    const RVLogConfig verbose(0xFFFFFFFF, 0);
    EXPECT_TRUE(verbose.canLog(4, RVLogLevelWarn));
    EXPECT_FALSE(verbose.canLog(0, RVLogLevelAlert));
}

TEST(RVLog, PrefixesOfTaggedAndUntaggedLines) {
    testing::internal::CaptureStdout();
    RVLogTagWarn(4, "writeToFile fail: %s", "disk full");
    RVLogAlert("plain %d", 7);
    RVLogTagAlert(8, "socket");
    RVLogTagDebug(0x30, "lowest bit wins");
    RVLogMessage(9, "no prefix for unknown level");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "[Warn 2] writeToFile fail: disk full\n"
                   "[Alert] plain 7\n"
                   "[Alert 3] socket\n"
                   "[Debug 4] lowest bit wins\n"
                   "no prefix for unknown level\n");
}
