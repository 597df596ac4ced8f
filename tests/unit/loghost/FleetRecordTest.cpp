#include "tools/loghost/FleetRecord.h"
#include "common/Json.h"
#include "tools/loghost/LogHost.h"
#include "tools/loghost/PostgresArray.h"

#include <gtest/gtest.h>

namespace moorline {
namespace {

LogHostRecord received(const Json& record, const std::string& computer = "desk",
                       const std::string& address = "192.0.2.7") {
    return LogHostRecord{record.dump(), computer, address, 50824, {}};
}

Json deviceRecord() {
    return {{"Computer_Name", "desk"},
            {"User_Name", "alice"},
            {"Unique_Dock_Name", "HV3100A-00E04C680001"},
            {"Connected", "1"},
            {"Type", "Storage"},
            {"Description", "USB \"stick\" \\ 16 GB \xE2\x9C\x93"},
            {"Time_Stamp", "2024/05/01-10:00:00.123"},
            {"Record_ID", "42@2024/05/01-09:59:58.001"}};
}

Json with(Json record, const std::string& key, const std::string& value) {
    record[key] = value;
    return record;
}

std::optional<std::string> keyOf(const LogHostRecord& record) {
    const auto row = FleetRecord::fromReceived(record);
    EXPECT_TRUE(row) << record.payload;
    return row ? row->key : std::nullopt;
}

TEST(FleetRecordTest, ARecordBecomesTypedColumnsAndItsText) {
    const auto row = FleetRecord::fromReceived(received(deviceRecord()));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->senderName, "desk");
    EXPECT_EQ(row->senderAddress, "192.0.2.7");
    EXPECT_EQ(row->type, "Storage");
    EXPECT_EQ(row->timeStamp, "2024-05-01 10:00:00.123");
    EXPECT_EQ(row->uniqueDockName, "HV3100A-00E04C680001");
    EXPECT_EQ(row->computerName, "desk");
    EXPECT_EQ(row->userName, "alice");
    EXPECT_EQ(Json::parse(row->record), deviceRecord());
    ASSERT_TRUE(row->key);
    EXPECT_EQ(row->key->size(), 32u);

    // Keys every record has may still be missing (empty values are left out).
    const auto bare = FleetRecord::fromReceived(received({{"Record_ID", "1@x"}}, "", "?"));
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->type || bare->timeStamp || bare->uniqueDockName || bare->computerName ||
                 bare->userName || bare->senderAddress);
}

TEST(FleetRecordTest, PayloadsThatAreNotRecordsAreRefused) {
    const struct {
        std::string payload;
        std::string reason;
    } cases[] = {
        {"not json", "not JSON"},
        {"", "not JSON"},
        {R"({"Type":"OS"} trailing)", "not JSON"},
        {R"(["Type","OS"])", "not a JSON object"},
        {R"("OS")", "not a JSON object"},
        {"42", "not a JSON object"},
        {R"({"Type":{"nested":"x"}})", "not a text"},
        {R"({"Type":["x"]})", "not a text"},
        {R"({"VID":1234})", "not a text"},
        {R"({"Connected":true})", "not a text"},
        {R"({"Type":null})", "not a text"},
        {R"({"Type":"O\u0000S"})", "NUL"},
        {R"({"A\u0000":"x"})", "NUL"},
        {"{\"Type\":\"\xC3\x28\"}", "not JSON"}, // invalid UTF-8
        {R"({"Type":"\ud800"})", "not JSON"},    // a lone surrogate
        {std::string(30000, '[') + std::string(30000, ']'), "not a JSON object"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(
            FleetRecord::fromReceived(LogHostRecord{c.payload, "desk", "::1", 1, {}}, &error))
            << c.payload.substr(0, 40);
        EXPECT_NE(error.find(c.reason), std::string::npos)
            << c.payload.substr(0, 40) << ": " << error;
    }
}

TEST(FleetRecordTest, TheKeyIsTheSameForEveryCopyOfARecordAndOnlyForThat) {
    const auto original = keyOf(received(deviceRecord()));
    ASSERT_TRUE(original);

    // A copy sent again: later, through another connection, another user logged in.
    Json resent = deviceRecord();
    resent["Time_Stamp"] = "2024/05/02-08:00:00.000";
    resent["User_Name"] = "bob";
    EXPECT_EQ(keyOf(received(resent, "desk", "10.1.1.9")), original);
    // Key order and spacing of the text do not matter.
    EXPECT_EQ(keyOf(LogHostRecord{deviceRecord().dump(2), "desk", "192.0.2.7", 1, {}}), original);

    const struct {
        const char* what;
        Json record;
        std::string computer;
    } different[] = {
        {"another record number", with(deviceRecord(), "Record_ID", "43@2024/05/01-09:59:58.001"),
         "desk"},
        {"the same event again (made later)",
         with(deviceRecord(), "Record_ID", "42@2024/05/01-10:30:00.000"), "desk"},
        {"another field", with(deviceRecord(), "Connected", "0"), "desk"},
        {"another dock", with(deviceRecord(), "Unique_Dock_Name", "HV3100A-00E04C680002"), "desk"},
        {"another sender", deviceRecord(), "laptop"},
    };
    for (const auto& d : different)
        EXPECT_NE(keyOf(received(d.record, d.computer)), original) << d.what;

    // Without its identity a re-sent record and a second equal event look the same: no key.
    Json anonymous = deviceRecord();
    anonymous.erase("Record_ID");
    EXPECT_FALSE(keyOf(received(anonymous)));
}

TEST(FleetRecordTest, SenderTextsBecomeStorableTexts) {
    const auto row = FleetRecord::fromReceived(LogHostRecord{
        R"({"Record_ID":"1@x"})", std::string("de\0sk\xFF", 6), "fe80::1%eth0", 1, {}});
    ASSERT_TRUE(row);
    EXPECT_EQ(row->senderName, "de\xEF\xBF\xBDsk\xEF\xBF\xBD");
    EXPECT_EQ(row->senderAddress, "fe80::1");
    EXPECT_FALSE(FleetRecord::fromReceived(LogHostRecord{"{}", "desk", "not an address", 1, {}})
                     ->senderAddress);
}

TEST(FleetRecordTest, TimeStampsOfTheRecordFormOnly) {
    const struct {
        const char* text;
        std::optional<std::string> stored;
    } cases[] = {
        {"2024/05/01-10:00:00.123", "2024-05-01 10:00:00.123"},
        {"2024/02/29-23:59:59.999", "2024-02-29 23:59:59.999"},
        {"0001/01/01-00:00:00.000", "0001-01-01 00:00:00.000"},
        {"2023/02/29-10:00:00.000", std::nullopt}, // no such day
        {"0000/01/01-00:00:00.000", std::nullopt},
        {"2024/13/01-10:00:00.000", std::nullopt},
        {"2024/05/01-24:00:00.000", std::nullopt},
        {"2024/05/01-10:60:00.000", std::nullopt},
        {"2024/05/01-10:00:60.000", std::nullopt},
        {"2024-05-01 10:00:00.123", std::nullopt},
        {"2024/05/01-10:00:00", std::nullopt},
        {"2024/05/01-10:00:00.1234", std::nullopt},
        {"2024/05/0a-10:00:00.123", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FleetRecord::databaseTimeStamp(c.text), c.stored) << c.text;
}

TEST(PostgresArrayTest, ElementsAreQuotedSoNoneCanChangeTheArray) {
    PostgresArray array;
    array.add("plain");
    array.add(R"(a "quoted", {braced} \ text)");
    array.addNull();
    array.add("");
    EXPECT_EQ(array.take(), R"({"plain","a \"quoted\", {braced} \\ text",NULL,""})");
    EXPECT_EQ(array.take(), "{}");
}

} // namespace
} // namespace moorline
