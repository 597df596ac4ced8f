#include "tools/loghost/FleetWriter.h"
#include "common/Json.h"
#include "tests/support/TempDir.h"
#include "tests/unit/loghost/FakeFleetStore.h"
#include "tests/unit/upload/UploadRig.h"

#include <atomic>
#include <gtest/gtest.h>

namespace moorline {
namespace {

using test::FakeFleetStore;
using test::waitUntil;

LogHostRecord record(int number, const std::string& extra = "") {
    const Json fields = {{"Distinct_ID", "record-" + std::to_string(number) + extra},
                         {"Record_ID", std::to_string(number) + "@2024/05/01-10:00:00.000"}};
    return LogHostRecord{fields.dump(), "desk", "127.0.0.1", 1, {}};
}

std::vector<std::string> payloads(int first, int last) {
    std::vector<std::string> texts;
    for (int i = first; i <= last; ++i)
        texts.push_back(record(i).payload);
    return texts;
}

class FleetWriterTest : public ::testing::Test {
protected:
    FleetWriter::Options options(std::size_t limit = 1024 * 1024) {
        FleetWriter::Options o;
        o.holdLimitBytes = limit;
        o.batchRecords = 100;
        o.firstRetry = std::chrono::milliseconds(1);
        o.lastRetry = std::chrono::milliseconds(4);
        return o;
    }
    FleetWriter::Diagnostics collect() {
        return [this](const std::string& text) {
            std::lock_guard lock(mutex);
            diagnostics += text + "\n";
        };
    }

    FakeFleetStore store;
    std::mutex mutex;
    std::string diagnostics;
    std::atomic<int> rooms{0};
};

TEST_F(FleetWriterTest, StoresEveryRecordOnceInBatchesInTheOrderReceived) {
    FleetWriter writer({&store}, options(), collect(), [this] { ++rooms; });
    for (int i = 1; i <= 250; ++i)
        EXPECT_TRUE(writer.offer(record(i)));
    for (int i = 1; i <= 50; ++i)
        writer.offer(record(i)); // sent again
    EXPECT_EQ(writer.finish(std::chrono::steady_clock::now()), 0u);

    EXPECT_EQ(store.rows(), payloads(1, 250));
    for (const auto size : store.batchSizes())
        EXPECT_LE(size, 100u);
    const auto figures = writer.statistics();
    EXPECT_EQ(figures.received, 300u);
    EXPECT_EQ(figures.stored, 250u);
    EXPECT_EQ(figures.duplicates, 50u);
    EXPECT_EQ(figures.heldRecords, 0u);
    EXPECT_EQ(figures.heldBytes, 0u);
}

TEST_F(FleetWriterTest, WhileTheStoreIsAwayItHoldsUpToItsLimitAndLosesNothing) {
    store.setAvailable(false);
    const std::size_t limit = 10 * FleetWriter::heldSize(record(1));
    FleetWriter writer({&store}, options(limit), collect(), [this] { ++rooms; });

    int offered = 0;
    while (writer.offer(record(++offered)))
        ASSERT_LT(offered, 1000) << "the writer never said it was full";
    EXPECT_EQ(offered, 10);
    // The reader may still deliver the rest of a read it had made: taken, not dropped.
    writer.offer(record(++offered));
    ASSERT_TRUE(store.waitForCalls(3)); // tried again, and again
    auto figures = writer.statistics();
    EXPECT_EQ(figures.heldRecords, 11u);
    EXPECT_LE(figures.peakHeldBytes, limit + 2 * FleetWriter::heldSize(record(11)));
    EXPECT_EQ(rooms, 0);

    store.setAvailable(true);
    ASSERT_TRUE(store.waitForRows(11));
    EXPECT_TRUE(waitUntil([this] { return rooms == 1; })); // reading may go on
    EXPECT_EQ(store.rows(), payloads(1, 11));
    EXPECT_EQ(writer.finish(std::chrono::steady_clock::now()), 0u);
    std::lock_guard lock(mutex);
    EXPECT_NE(diagnostics.find("database unavailable (connection refused)"), std::string::npos)
        << diagnostics;
    EXPECT_NE(diagnostics.find("database available again"), std::string::npos) << diagnostics;
}

TEST_F(FleetWriterTest, RecordsThatCannotBeStoredAreRefusedAndTheOthersStored) {
    store.refuseWhen(
        [](const FleetRecord& row) { return row.record.find("poison") != std::string::npos; });
    FleetWriter writer({&store}, options(), collect(), {});
    writer.offer(record(1));
    writer.offer(LogHostRecord{"not json", "desk\n[forged line]", "127.0.0.1", 1, {}});
    writer.offer(record(2, "poison"));
    writer.offer(LogHostRecord{R"({"Type":{"deep":"x"}})", "desk", "127.0.0.1", 1, {}});
    writer.offer(record(3));
    EXPECT_EQ(writer.finish(std::chrono::steady_clock::now()), 0u);

    EXPECT_EQ(store.rows(), (std::vector<std::string>{record(1).payload, record(3).payload}));
    const auto figures = writer.statistics();
    EXPECT_EQ(figures.refused, 3u);
    EXPECT_EQ(figures.stored, 2u);
    EXPECT_EQ(figures.heldBytes, 0u);
    std::lock_guard lock(mutex);
    EXPECT_NE(diagnostics.find("refused a record from 127.0.0.1 (\"desk\\n[forged line]\"): not "
                               "JSON"),
              std::string::npos)
        << diagnostics;
    EXPECT_NE(diagnostics.find("invalid input syntax"), std::string::npos) << diagnostics;
    EXPECT_NE(diagnostics.find("a value is not a text"), std::string::npos) << diagnostics;
}

TEST_F(FleetWriterTest, FinishingWhileTheStoreIsAwayCountsWhatIsLost) {
    store.setAvailable(false);
    FleetWriter writer({&store}, options(), collect(), {});
    for (int i = 1; i <= 150; ++i)
        writer.offer(record(i));
    ASSERT_TRUE(store.waitForCalls(1));
    EXPECT_EQ(writer.finish(std::chrono::steady_clock::now() + std::chrono::milliseconds(20)),
              150u);
    EXPECT_FALSE(writer.offer(record(151)));
    EXPECT_TRUE(store.rows().empty());
}

// With a spool, records the store cannot take are acknowledged once spooled, not before, and
// stored when it is back; what is refused or has no "Record_ID" is never acknowledged.
TEST_F(FleetWriterTest, WhileTheStoreIsAwayTheSpoolTakesTheRecordsAndTheyAreStoredLater) {
    test::TempDir directory;
    std::string error;
    auto spool = RecordSpool::open(directory / "spool", 1 << 20, &error);
    ASSERT_TRUE(spool) << error;
    std::vector<std::string> acknowledged;
    const auto acknowledge = [&](std::vector<LogHostAcknowledgement> acknowledgements) {
        std::lock_guard lock(mutex);
        for (const auto& a : acknowledgements) {
            EXPECT_EQ(a.connection, 7u);
            acknowledged.push_back(a.recordId);
        }
    };
    const auto withConnection = [](LogHostRecord r) {
        r.connection = 7;
        return r;
    };
    store.setAvailable(false);
    {
        FleetWriter writer({&store}, options(), collect(), {}, acknowledge, spool.get());
        for (int i = 1; i <= 250; ++i)
            EXPECT_TRUE(writer.offer(withConnection(record(i))));
        writer.offer(withConnection({R"({"Distinct_ID":"no id"})", "desk", "127.0.0.1", 1, {}}));
        writer.offer(withConnection({"not json", "desk", "127.0.0.1", 1, {}}));
        ASSERT_TRUE(waitUntil([&] {
            std::lock_guard lock(mutex);
            return acknowledged.size() == 250;
        }));
        EXPECT_TRUE(store.rows().empty());
        EXPECT_GT(spool->bytes(), 0u);
        EXPECT_EQ(writer.finish(std::chrono::steady_clock::now()), 0u); // nothing lost
        EXPECT_EQ(writer.statistics().spooled, 251u);
        std::lock_guard lock(mutex);
        // Said once, though every batch found the store away.
        EXPECT_EQ(diagnostics.find("unavailable"), diagnostics.rfind("unavailable")) << diagnostics;
    }
    // The next writer (a restart) stores what the spool holds once the store is back; it finds
    // the store away first.
    const std::size_t callsBefore = store.calls();
    FleetWriter writer({&store}, options(), collect(), {}, acknowledge, spool.get());
    ASSERT_TRUE(store.waitForCalls(callsBefore + 1));
    store.setAvailable(true);
    ASSERT_TRUE(store.waitForRows(251));
    EXPECT_TRUE(waitUntil([&] { return spool->bytes() == 0; }));
    EXPECT_EQ(writer.finish(std::chrono::steady_clock::now()), 0u);
    auto expected = payloads(1, 250);
    expected.push_back(R"({"Distinct_ID":"no id"})");
    EXPECT_EQ(store.rows(), expected);
    std::lock_guard lock(mutex);
    EXPECT_EQ(acknowledged.size(), 250u); // none again for what came from the spool
    EXPECT_EQ(acknowledged.front(), "1@2024/05/01-10:00:00.000");
    EXPECT_NE(diagnostics.find("database available again"), std::string::npos) << diagnostics;
}

} // namespace
} // namespace moorline
