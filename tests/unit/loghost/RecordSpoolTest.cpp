#include "tools/loghost/RecordSpool.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace moorline {
namespace {

LogHostRecord record(int number) {
    return LogHostRecord{"{\"Record_ID\":\"" + std::to_string(number) + "@x\"}",
                         "desk",
                         "192.0.2.7",
                         40000,
                         std::chrono::system_clock::time_point(
                             std::chrono::microseconds(1714550400123456LL + number)),
                         99};
}

std::vector<std::string> payloads(const std::vector<LogHostRecord>& records) {
    std::vector<std::string> texts;
    for (const auto& r : records)
        texts.push_back(r.payload);
    return texts;
}

TEST(RecordSpoolTest, WhatWasAppendedComesBackInOrderAlsoAfterAReopen) {
    test::TempDir directory;
    std::string error;
    {
        auto spool = RecordSpool::open(directory / "spool", 4096, &error);
        ASSERT_TRUE(spool) << error;
        const std::vector<LogHostRecord> first = {record(1), record(2)}, second = {record(3)};
        ASSERT_TRUE(spool->append(first, &error)) << error;
        const auto segment = spool->take(&error);
        ASSERT_TRUE(segment);
        ASSERT_EQ(segment->records.size(), 2u);
        const auto& back = segment->records[1];
        EXPECT_EQ(back.payload, first[1].payload);
        EXPECT_EQ(back.computerName, "desk");
        EXPECT_EQ(back.peerAddress, "192.0.2.7");
        EXPECT_EQ(back.peerPort, 40000);
        EXPECT_EQ(back.receivedAt, first[1].receivedAt);
        EXPECT_EQ(back.connection, 0u);   // acknowledged already
        spool->giveBack(segment->number); // not stored: kept
        ASSERT_TRUE(spool->append(second, &error)) << error;
        // Over its limit it takes nothing.
        const std::vector<LogHostRecord> huge(100, record(9));
        EXPECT_FALSE(spool->append(huge, &error));
        EXPECT_NE(error.find("limit"), std::string::npos) << error;
    }
    // A write cut short by a crash leaves a partial entry at the end of the newest segment.
    std::filesystem::path newest;
    for (const auto& item : std::filesystem::directory_iterator(directory / "spool"))
        newest = std::max(newest, item.path());
    const std::string torn = RecordSpool::entry(record(4));
    std::ofstream(newest, std::ios::app) << torn.substr(0, torn.size() - 3);

    auto spool = RecordSpool::open(directory / "spool", 4096, &error);
    ASSERT_TRUE(spool) << error;
    std::vector<LogHostRecord> all;
    std::string damage;
    while (auto segment = spool->take(&error)) {
        all.insert(all.end(), segment->records.begin(), segment->records.end());
        damage += segment->damage;
        spool->remove(segment->number);
    }
    EXPECT_EQ(payloads(all), payloads({record(1), record(2), record(3)}));
    EXPECT_NE(damage.find("cut short"), std::string::npos);
    EXPECT_FALSE(spool->hasWaiting());
    EXPECT_EQ(spool->bytes(), 0u);
    EXPECT_TRUE(std::filesystem::is_empty(directory / "spool"));
}

TEST(RecordSpoolTest, DamagedEntriesAreNotReadBack) {
    const std::string good = RecordSpool::entry(record(1));
    std::string flipped = good;
    flipped[flipped.size() - 2] ^= 1; // a byte of the payload: the checksum disagrees
    std::string longer = good;
    longer[4] = static_cast<char>(longer[4] + 1); // a length beyond the entry
    for (const std::string& bytes : {flipped, longer, good.substr(0, 11), std::string()}) {
        std::string_view view(bytes);
        EXPECT_FALSE(RecordSpool::parseEntry(view));
        EXPECT_EQ(view.size(), bytes.size()); // nothing taken
    }
    std::string_view view(good);
    EXPECT_TRUE(RecordSpool::parseEntry(view));
    EXPECT_TRUE(view.empty());
}

} // namespace
} // namespace moorline
