#include "monitor/eventlog/MLUploadStatus.h"

#include <gtest/gtest.h>

using namespace moorline;
using State = MLUploadStatus::State;

// Attempts repeat every tick while the host is away: the journal hears of it once, and the
// status keeps the time of the first failure until a connection works.
TEST(MLUploadStatus, UnreachableIsToldOnceAndKeptUntilAConnectionWorks) {
    MLUploadStatus upload;
    testing::internal::CaptureStdout();
    upload.connecting("10.0.0.5", 9999);
    EXPECT_EQ(upload.snapshot().state, State::Connecting);
    upload.failed("Connection refused");
    const auto since = upload.snapshot().unreachableSince;
    ASSERT_TRUE(since);
    for (int tick = 0; tick < 3; ++tick) {
        upload.connecting("10.0.0.5", 9999);
        EXPECT_EQ(upload.snapshot().state, State::Unreachable) << "still unreachable";
        upload.failed("Connection refused");
    }
    EXPECT_EQ(upload.snapshot().unreachableSince, since);
    EXPECT_EQ(upload.snapshot().error, "Connection refused");

    upload.connecting("10.0.0.5", 9999);
    upload.connected();
    EXPECT_EQ(upload.snapshot().state, State::Connected);
    EXPECT_FALSE(upload.snapshot().unreachableSince);
    const std::string lostReason = "Connection reset by peer";
    upload.closed(&lostReason);
    EXPECT_EQ(upload.snapshot().state, State::Idle);
    upload.connecting("10.0.0.5", 9999);
    upload.connected();
    upload.closed(nullptr); // the dock left: no line
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "Log host unreachable: 10.0.0.5:9999 (Connection refused); records wait in "
                   "the event log\n"
                   "Log host connected: 10.0.0.5:9999\n"
                   "Log host connection lost: 10.0.0.5:9999 (Connection reset by peer)\n"
                   "Log host connected: 10.0.0.5:9999\n");
}

TEST(MLUploadStatus, AnotherHostStartsAfresh) {
    MLUploadStatus upload;
    testing::internal::CaptureStdout();
    upload.connecting("a.example", 9999);
    upload.failed("Host not found");
    upload.connecting("b.example", 9999);
    EXPECT_EQ(upload.snapshot().state, State::Connecting);
    EXPECT_FALSE(upload.snapshot().unreachableSince);
    upload.failed("Connection refused");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("b.example:9999 (Connection refused)"), std::string::npos) << out;
}
