#include "common/NotificationCenter.h"
#include "common/NotificationNames.h"
#include "monitor/eventlog/MLEventLogFile.h"
#include "monitor/eventlog/MLLogRecorder.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace moorline {
namespace {

namespace fs = std::filesystem;

class MLLogRecorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("moorline-eventlog-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string path() const { return (dir_ / "Moorline.log").string(); }
    void writeFile(const std::string& text) { std::ofstream(path()) << text; }
    std::string fileText() const {
        std::ifstream in(path());
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    Json fileJson() const { return Json::parse(fileText()); }
    std::vector<std::string> pks() const {
        std::vector<std::string> result;
        for (const auto& element : fileJson())
            result.push_back(element.value("PK", "?"));
        return result;
    }
    static MLLogItem record(const std::string& type) {
        MLLogItem item;
        item.setType(type);
        return item;
    }

    fs::path dir_;
    MLEventLogFile file_{[this] { return std::optional<std::string>(path()); }};
    bool upload_ = true;
    NotificationCenter center_;
    MLLogRecorder recorder_{file_, [this] { return upload_; }, center_};
};

TEST_F(MLLogRecorderTest, NumbersContinueAfterTheLastRecordInTheFile) {
    recorder_.queueItems(std::vector{record("a"), record("b")});
    recorder_.queueItem(std::nullopt);
    recorder_.queueItems(std::nullopt);
    recorder_.write();
    EXPECT_EQ(pks(), (std::vector<std::string>{"0", "1"}));
    EXPECT_EQ(fileJson()[1]["Type"], "b");
    EXPECT_TRUE(recorder_.logEventQueue().empty());

    MLLogRecorder fresh(
        file_, [] { return true; }, center_); // as after a restart
    writeFile(R"([{"PK": "40", "Type": "old"}, {"PK": "41"}])");
    fresh.queueItems(std::vector{record("c"), record("d"), record("e")});
    fresh.write();
    EXPECT_EQ(pks(), (std::vector<std::string>{"40", "41", "42", "43", "44"}));
}

TEST_F(MLLogRecorderTest, NumbersNeverGoBackAfterTheFileWasEmptied) {
    recorder_.queueItems(std::vector{record("a"), record("b"), record("c")});
    recorder_.write();
    // The upload client has sent and removed everything.
    for (std::int64_t pk = 0; pk < 3; ++pk)
        EXPECT_TRUE(file_.removeRecordsWithPK(pk));
    EXPECT_EQ(fileJson(), Json::array());

    recorder_.queueItem(record("d"));
    recorder_.write();
    EXPECT_EQ(pks(), std::vector<std::string>{"3"});
    // A late completion for the old record 0 cannot take the new one.
    file_.removeRecordsWithPK(0);
    EXPECT_EQ(pks(), std::vector<std::string>{"3"});
}

// A new record never takes a number that an element still in the file holds, whatever numbers
// the file carries; the file stays an array of records with "PK" texts.
TEST_F(MLLogRecorderTest, NewNumbersAreNeverHeldByAnElementOfTheFile) {
    struct Case {
        const char* content;
        std::vector<std::string> pksAfter;
    } cases[] = {
        // Absurd numbers: the three new records do not all get the largest one.
        {R"([{"PK": "1"}, {"PK": "9223372036854775806"}])",
         {"1", "9223372036854775806", "9223372036854775807", "0", "2"}},
        {R"([{"PK": "0"}, {"PK": "99999999999999999999"}])",
         {"0", "99999999999999999999", "1", "2", "3"}},
        // Out of order: the numbers after the last element are taken already.
        {R"([{"PK": "5"}, {"PK": "3"}, {"PK": "4"}])", {"5", "3", "4", "6", "7", "8"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        MLLogRecorder recorder(
            file_, [] { return true; }, center_);
        writeFile(c.content);
        recorder.queueItems(std::vector{record("a"), record("b"), record("c")});
        recorder.write();
        EXPECT_EQ(pks(), c.pksAfter);
    }
}

TEST_F(MLLogRecorderTest, UploadOffDiscardsQueuedRecordsAndEmptiesTheFile) {
    writeFile(R"([{"PK": "5"}])");
    upload_ = false;
    recorder_.write(); // nothing queued: the file is left alone
    EXPECT_EQ(pks(), std::vector<std::string>{"5"});

    recorder_.queueItem(record("a"));
    recorder_.write();
    EXPECT_TRUE(recorder_.logEventQueue().empty());
    EXPECT_EQ(fileJson(), Json::array());

    upload_ = true;
    recorder_.queueItem(record("b"));
    recorder_.write();
    EXPECT_EQ(pks(), std::vector<std::string>{"0"});
}

TEST_F(MLLogRecorderTest, FilesOfTheWrongShapeAreReplacedOrReadAsFarAsTheyGo) {
    struct Case {
        const char* content;
        std::vector<std::string> pksAfter;
    } cases[] = {
        {R"({"PK": "9"})", {"0"}},  // not an array: treated as empty
        {"not json at all", {"0"}}, // unreadable: treated as empty
        {R"([1, "x", {"PK": 5}])", {"?", "?", "5", "6"}},
        {R"([{"PK": 5}, "junk"])", {"5", "?", "1"}}, // an element without "PK" counts as 0
        // Past the largest number, numbering goes on from the lowest free one.
        {R"([{"PK": "9223372036854775807"}])", {"9223372036854775807", "0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        MLLogRecorder recorder(
            file_, [] { return true; }, center_);
        writeFile(c.content);
        recorder.queueItem(record("new"));
        recorder.write();
        std::vector<std::string> got;
        for (const auto& element : fileJson())
            got.push_back(element.is_object() && element.contains("PK")
                              ? (element["PK"].is_string() ? element["PK"].get<std::string>()
                                                           : element["PK"].dump())
                              : "?");
        EXPECT_EQ(got, c.pksAfter);
    }
}

TEST_F(MLLogRecorderTest, WritesOnceForEachTickWhileScheduled) {
    recorder_.startScheduledWriting();
    recorder_.startScheduledWriting();
    EXPECT_TRUE(recorder_.isScheduledWriting());
    recorder_.queueItem(record("a"));
    center_.post({kMLNotificationNameWriteLog, {}, {}});
    EXPECT_EQ(pks(), std::vector<std::string>{"0"});

    // One stop is enough: the second start did not register a second observer.
    recorder_.terminateScheduledWriting();
    EXPECT_FALSE(recorder_.isScheduledWriting());
    recorder_.queueItem(record("b"));
    center_.post({kMLNotificationNameWriteLog, {}, {}});
    EXPECT_EQ(pks(), std::vector<std::string>{"0"});
    EXPECT_EQ(recorder_.logEventQueue().size(), 1u);
}

TEST_F(MLLogRecorderTest, ConcurrentReadModifyWritesLoseNothing) {
    // The recorder appends on the main thread while the upload client removes on its own.
    writeFile("[]");
    constexpr int kRecords = 60;
    auto contains = [this](std::int64_t pk) {
        for (const auto& r : file_.readRecords().value_or(Json::array()))
            if (MLLogItem::pkOfDictionary(r) == pk)
                return true;
        return false;
    };
    std::thread remover([&] {
        for (std::int64_t pk = 0; pk < kRecords; pk += 2) {
            while (!contains(pk))
                std::this_thread::yield();
            file_.removeRecordsWithPK(pk);
        }
    });
    for (int i = 0; i < kRecords; ++i) {
        recorder_.queueItem(record(std::to_string(i)));
        recorder_.write();
    }
    remover.join();
    std::vector<std::string> expected;
    for (int pk = 1; pk < kRecords; pk += 2)
        expected.push_back(std::to_string(pk));
    EXPECT_EQ(pks(), expected);
}

TEST(MLEventLogFile, MissingPathsAndFilesReadAsNothing) {
    MLEventLogFile noPath([] { return std::optional<std::string>(); });
    EXPECT_EQ(noPath.readRecords(), std::nullopt);
    EXPECT_FALSE(noPath.modifyRecords([](Json&) { return true; }));
    MLEventLogFile missing([] { return std::optional<std::string>("/nonexistent/Moorline.log"); });
    EXPECT_EQ(missing.readRecords(), std::nullopt);
    EXPECT_FALSE(missing.removeRecordsWithPK(0)); // nothing to remove, nothing written
}

// The records are kept in memory between accesses: the file is read again only when its stamp
// (inode, size, time) shows another program's change, and it is written in the form every
// data file has (pretty-printed JSON, as ConfigWriter writes it).
TEST_F(MLLogRecorderTest, TheFileIsReadAgainOnlyWhenAnotherProgramChangedIt) {
    MLEventLogFile file([this] { return std::optional<std::string>(path()); });
    MLLogRecorder recorder(
        file, [] { return true; }, center_);
    writeFile(R"([{"PK": "4", "Type": "old", "Nested": {"a": [1, {"b": "\n"}]}}, 7])");
    recorder.queueItems(std::vector{record("a"), record("b")});
    recorder.write();
    const Json expected = Json::parse(fileText());
    EXPECT_EQ(expected.size(), 4u);
    EXPECT_EQ(fileText(), expected.dump(2) + "\n");
    ASSERT_EQ(file.recordCount(), 4u);

    // Other bytes under the same stamp: still the records read before, so nothing was read.
    struct stat before {};
    ASSERT_EQ(::stat(path().c_str(), &before), 0);
    std::string other = "[]";
    other.resize(fileText().size(), ' ');
    {
        std::fstream in(path(), std::ios::in | std::ios::out);
        in << other;
    }
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path().c_str(), times, 0), 0);
    EXPECT_EQ(file.recordCount(), 4u);
    EXPECT_EQ(file.readRecords(), expected);

    // A change with a new stamp (a replacement, or another size) is read.
    writeFile(R"([{"PK": "9"}])");
    EXPECT_EQ(file.recordCount(), 1u);
    recorder.queueItem(record("c"));
    recorder.write();
    EXPECT_EQ(pks(), (std::vector<std::string>{"9", "10"}));
    fs::remove(path());
    EXPECT_EQ(file.recordCount(), 0u);
    EXPECT_EQ(file.readRecords(), std::nullopt);
}

} // namespace
} // namespace moorline
