#include "common/NotificationNames.h"
#include "common/SettingsKeys.h"
#include "monitor/eventlog/MLLogItem.h"
#include "monitor/eventlog/SocketData.h"
#include "tests/unit/upload/UploadRig.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>

namespace moorline {
namespace {

using test::TestPeer;
using test::UploadRig;
using test::waitUntil;

class MLSocketClientManagerTest : public ::testing::Test {
protected:
    // Docked, pointed at the peer, connected; the computer-name frame has been read.
    void connect() {
        rig.setHost("127.0.0.1", peer.port());
        rig.dock();
        rig.pass();
        ASSERT_TRUE(peer.accept());
        ASSERT_TRUE(waitUntil([&] { return rig.manager->isConnected(); }));
        const auto name = peer.readFrames(1);
        ASSERT_EQ(name.size(), 1u);
        EXPECT_EQ(name[0], (LogHostFrame{2, MLLogItem::computerNameOfHost()}));
    }

    UploadRig rig;
    TestPeer peer;
};

TEST_F(MLSocketClientManagerTest, SendsRecordsWithTheSendingTimeAndRemovesThemOnceReceived) {
    rig.writeRecords({5, 7});
    connect();
    rig.pass();
    const auto frames = peer.readFrames(2);
    ASSERT_EQ(frames.size(), 2u);
    const char* identities[] = {"5@2020/01/01-00:00:00.000", "7@2020/01/01-00:00:00.000"};
    for (std::size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].type, 1);
        const Json record = Json::parse(frames[i].payload);
        EXPECT_FALSE(record.contains("PK")) << frames[i].payload;
        EXPECT_NE(record.value("Time_Stamp", ""), "2020/01/01-00:00:00.000");
        // The number and the time the record was made with stay, whenever it is sent.
        EXPECT_EQ(record.value("Record_ID", ""), identities[i]);
        EXPECT_EQ(record.value("Device_Info", ""), std::string(16, 'x'));
        EXPECT_EQ(frames[i].payload.find('\n'), std::string::npos);
    }
    // A record the recorder appends meanwhile survives the removal of the sent ones.
    rig.writeRecords({8});
    EXPECT_TRUE(waitUntil([&] { return rig.recordPKs() == std::vector<std::int64_t>{8}; }))
        << rig.records().dump();
}

std::multiset<std::string> distinctIDsOf(const std::vector<LogHostFrame>& frames) {
    std::multiset<std::string> ids;
    for (const auto& frame : frames)
        ids.insert(Json::parse(frame.payload).value("Distinct_ID", ""));
    return ids;
}

// Elements that share a number, or have none, are records of their own: each one is sent, and
// each sent frame takes only its own element out of the file.
TEST_F(MLSocketClientManagerTest, EveryElementIsSentOnceAndTakesOnlyItselfOut) {
    const auto element = [](std::optional<const char*> pk, const char* id) {
        Json record = {{"Type", "Device (non-storage)"}, {"Distinct_ID", id}};
        if (pk)
            record["PK"] = *pk;
        return record;
    };
    struct Case {
        const char* name;
        Json elements;
    };
    const Case cases[] = {
        {"one number twice", Json::array({element("3", "a"), element("3", "b")})},
        {"no numbers", Json::array({element(std::nullopt, "c"), element(std::nullopt, "d")})},
        {"the same element twice", Json::array({element("4", "e"), element("4", "e")})},
    };
    connect();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rig.logFile.modifyRecords([&](Json& records) {
            records = c.elements;
            return true;
        });
        // Passes as the ticks make them, until the file is empty.
        for (int pass = 0; pass < 100 && !rig.records().empty(); ++pass) {
            rig.pass();
            rig.manager->waitForSocketQueue();
            waitUntil([&] { return rig.records().empty(); }, std::chrono::milliseconds(20));
        }
        EXPECT_TRUE(rig.records().empty()) << rig.records().dump();
        std::multiset<std::string> expected;
        for (const auto& record : c.elements)
            expected.insert(record["Distinct_ID"].get<std::string>());
        EXPECT_EQ(distinctIDsOf(peer.readFrames(expected.size())), expected);
        rig.pass();
        EXPECT_TRUE(peer.readFrames(1, std::chrono::milliseconds(100)).empty());
    }
}

// A host whose small receive buffer is full holds part of a frame; that record must stay in
// the file. The records that left the file must be exactly those whose frames arrived whole.
TEST(MLSocketClientManagerAcknowledgementTest, ARecordLeavesTheFileOnlyOnceAllOfItArrived) {
    UploadRig rig;
    TestPeer host("127.0.0.1", 0, 4096);
    // A small frame, then frames larger than the host's buffer: the buffer ends up with the
    // small one whole and a part of the next one.
    rig.writeRecords({1}, 100);
    rig.writeRecords({2, 3, 4}, 20000);
    rig.setHost("127.0.0.1", host.port());
    rig.dock();
    rig.pass();
    ASSERT_TRUE(host.accept());
    ASSERT_TRUE(waitUntil([&] { return rig.manager->isConnected(); }));
    ASSERT_EQ(host.readFrames(1).size(), 1u); // the computer name
    rig.pass();                               // every record on its way; the host stalls

    // Stalled with more than the small frame: the buffer stays as full across two looks of
    // the client at what the host has acknowledged; the removals of what it confirmed go out
    // with their batch, within a second.
    std::size_t waiting = 0;
    ASSERT_TRUE(waitUntil([&] {
        const std::size_t before = host.bytesWaiting();
        const auto checks = rig.manager->statistics().acknowledgementChecks;
        if (!waitUntil(
                [&] { return rig.manager->statistics().acknowledgementChecks >= checks + 2; }))
            return false;
        waiting = host.bytesWaiting();
        return waiting > 1000 && waiting == before;
    }));
    EXPECT_TRUE(waitUntil([&] { return rig.manager->statistics().fileRewrites >= 1; }));
    std::set<std::string> removed;
    for (const char* id : {"record-1", "record-2", "record-3", "record-4"})
        removed.insert(id);
    for (const auto& record : rig.records())
        removed.erase(record.value("Distinct_ID", ""));

    // The host drains what it holds: the frames that arrived whole.
    LogHostFrameReader reader;
    reader.append(host.readBytes(waiting));
    std::set<std::string> whole;
    for (LogHostFrame frame; reader.next(frame) == LogHostFrameReader::Status::Frame;)
        whole.insert(Json::parse(frame.payload).value("Distinct_ID", ""));
    EXPECT_GT(reader.pendingBytes(), 0u) << "a frame arrived in part";
    EXPECT_EQ(removed, whole);
}

TEST_F(MLSocketClientManagerTest, ARecordOnItsWayIsNotQueuedAgain) {
    rig.writeRecords({1, 2, 3});
    connect();
    for (int i = 0; i < 5; ++i)
        rig.pass();
    EXPECT_EQ(peer.readFrames(3).size(), 3u);
    ASSERT_TRUE(waitUntil([&] { return rig.records().empty(); }));
    EXPECT_TRUE(peer.readFrames(1, std::chrono::milliseconds(200)).empty());
    EXPECT_EQ(rig.manager->statistics().framesWritten, 4u); // the name and three records
}

TEST_F(MLSocketClientManagerTest, ARecordTooLongForAFrameIsDroppedAndTheRestSent) {
    rig.writeRecords({1});
    rig.writeRecords({2}, 70000);
    rig.writeRecords({3});
    connect();
    rig.pass();
    const auto frames = peer.readFrames(3, std::chrono::milliseconds(500));
    ASSERT_EQ(frames.size(), 2u);
    for (const auto& frame : frames)
        EXPECT_LT(frame.payload.size(), 1000u);
    EXPECT_TRUE(waitUntil([&] { return rig.records().empty(); }));
}

TEST_F(MLSocketClientManagerTest, CommandsChangeTheSettingsFileAndNotifyFromTheMainThread) {
    connect();
    rig.settings.performAndSynchronize([](MLConfigurationManager& settings) {
        settings.setBool(false, kEnableAutoSwitch);
        settings.setBool(true, kEnableMacClone);
        settings.setBool(true, kAutoUploadLog);
    });
    peer.send("isautoswitchenabled=TRUE\nIsMacCloneEnabled=no\n");
    ASSERT_TRUE(waitUntil([&] { return !rig.mainTasks.empty(); }));
    // Not posted from the socket thread: only when the main thread runs its tasks.
    EXPECT_TRUE(rig.distributed.posts.empty());
    EXPECT_EQ(rig.runMainTasks(), 1u);
    ASSERT_EQ(rig.distributed.posts.size(), 1u);
    EXPECT_EQ(rig.distributed.posts[0],
              (Notification{kMLNotificationNameDidChangedMainMenuOption, {}, {}}));
    const Json onDisk = rig.settingsOnDisk();
    EXPECT_EQ(onDisk[kEnableAutoSwitch], true);
    EXPECT_EQ(onDisk[kEnableMacClone], false);
    EXPECT_EQ(onDisk[kAutoUploadLog], true);
}

TEST_F(MLSocketClientManagerTest, UnmatchedCommandsStillWriteTheSettingsAndNotify) {
    connect();
    std::filesystem::remove(*rig.paths.configurationFile());
    peer.send("IsAutoSwitchEnabled = true");
    ASSERT_TRUE(waitUntil([&] { return !rig.mainTasks.empty(); }));
    rig.runMainTasks();
    EXPECT_EQ(rig.distributed.posts.size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(*rig.paths.configurationFile()));
    EXPECT_EQ(rig.settings.boolForKey(kEnableAutoSwitch),
              rig.settingsOnDisk()[kEnableAutoSwitch].get<bool>());
}

TEST_F(MLSocketClientManagerTest, UndockingClosesTheConnectionWithoutSending) {
    rig.writeRecords({1});
    connect();
    rig.dock(false);
    rig.pass();
    EXPECT_TRUE(peer.readsEndOfStream());
    EXPECT_TRUE(waitUntil([&] { return !rig.manager->isConnected(); }));
    rig.pass(); // no dock, not connected: nothing
    EXPECT_EQ(rig.recordPKs(), std::vector<std::int64_t>{1});
    EXPECT_EQ(rig.manager->statistics().framesWritten, 1u);
}

TEST_F(MLSocketClientManagerTest, AfterTheHostClosesItsSideRecordsStillGoOut) {
    rig.writeRecords({1, 2});
    connect();
    peer.shutdownWrite();
    rig.pass();
    EXPECT_EQ(peer.readFrames(2).size(), 2u);
    EXPECT_TRUE(waitUntil([&] { return rig.records().empty(); }));
    EXPECT_TRUE(rig.manager->isConnected());
}

TEST_F(MLSocketClientManagerTest, OneConnectionAttemptAtATimeAndNoneWithoutAHost) {
    rig.dock();
    rig.setHost("", peer.port());
    rig.pass();
    EXPECT_FALSE(peer.accept(std::chrono::milliseconds(100)));

    rig.setHost("127.0.0.1", peer.port());
    for (int i = 0; i < 10; ++i)
        rig.manager->connect();
    EXPECT_TRUE(peer.accept());
    EXPECT_FALSE(peer.accept(std::chrono::milliseconds(200)));
    EXPECT_EQ(rig.manager->statistics().connections, 1u);
}

TEST(MLSocketClientManagerHosts, ADottedQuadIsFourDecimalNumbers) {
    // Two hosts on one port: a group read as octal ("010" is 8) would reach the other one.
    TestPeer ten("127.0.0.10");
    TestPeer eight("127.0.0.8", ten.port());
    struct Case {
        const char* host;
        TestPeer* reached;
        TestPeer* notReached;
    };
    const Case cases[] = {
        {"127.0.0.010", &ten, &eight}, {"127.000.000.0010", &ten, &eight},
        {"127.0.0.10", &ten, &eight},  {"127.0.0.8", &eight, &ten},
        {"127.0.0.08", &eight, &ten},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        UploadRig rig;
        rig.setHost(c.host, ten.port());
        rig.dock();
        rig.pass();
        EXPECT_TRUE(c.reached->accept());
        ASSERT_TRUE(waitUntil([&] { return rig.manager->isConnected(); }));
        EXPECT_FALSE(c.notReached->accept(std::chrono::milliseconds(0)));
        c.reached->closeConnection();
    }
    // Not an address at all: no connection anywhere, and no name lookup.
    UploadRig rig;
    rig.setHost("127.0.0.256", ten.port());
    rig.dock();
    rig.pass();
    rig.manager->waitForSocketQueue();
    EXPECT_FALSE(rig.manager->isConnected());
    EXPECT_FALSE(ten.accept(std::chrono::milliseconds(0)));
}

TEST_F(MLSocketClientManagerTest, ReconnectsOnTheNextPassAfterTheHostWentAway) {
    rig.writeRecords({1});
    connect();
    peer.closeConnection();
    // Writing into the closed connection fails at some point; the record is not lost.
    for (int i = 0; i < 50 && rig.manager->isConnected(); ++i) {
        rig.pass();
        rig.manager->waitForSocketQueue();
        waitUntil([&] { return !rig.manager->isConnected(); }, std::chrono::milliseconds(20));
    }
    ASSERT_FALSE(rig.manager->isConnected());
    EXPECT_EQ(rig.recordPKs(), std::vector<std::int64_t>{1});
    rig.pass();
    ASSERT_TRUE(peer.accept());
    ASSERT_TRUE(waitUntil([&] { return rig.manager->isConnected(); }));
    rig.pass();
    EXPECT_EQ(peer.readFrames(2).size(), 2u); // the name, the record
    EXPECT_TRUE(waitUntil([&] { return rig.records().empty(); }));
}

// --- A host that acknowledges what it stored -------------------------------------------------

std::string recordIDOf(const LogHostFrame& frame) {
    return Json::parse(frame.payload).value("Record_ID", "");
}

// The Ack lines a host sends for the frames it stored, in one write.
std::string ackLinesFor(const std::vector<LogHostFrame>& frames) {
    std::string lines;
    for (const auto& frame : frames)
        lines += "Ack=" + recordIDOf(frame) + "\n";
    return lines;
}

class AcknowledgingHostTest : public MLSocketClientManagerTest {
protected:
    // Connected to a host that announced its acknowledgements; the name frame is read.
    void connectAcknowledging() {
        connect();
        peer.send("Ack=\n");
        ASSERT_TRUE(waitUntil([&] { return rig.manager->statistics().hostAcknowledges; }));
    }

    // Passes until the client noticed that the host closed the connection.
    void waitForTheClose() {
        for (int i = 0; i < 50 && rig.manager->isConnected(); ++i) {
            rig.pass();
            rig.manager->waitForSocketQueue();
            waitUntil([&] { return !rig.manager->isConnected(); }, std::chrono::milliseconds(20));
        }
        ASSERT_FALSE(rig.manager->isConnected());
    }

    std::set<std::string> distinctIDsInTheFile() const {
        std::set<std::string> ids;
        for (const auto& record : rig.records())
            ids.insert(record.value("Distinct_ID", ""));
        return ids;
    }
};

// The host received four records and stored two when it went away: the other two stay in the
// file although its TCP took them, and go again on the next connection. A record whose
// Record_ID no Ack line can carry leaves as it always did. Acknowledgements alone write no
// settings and notify nobody.
TEST_F(AcknowledgingHostTest, WhatTheHostDidNotAcknowledgeIsSentAgainAfterAReconnect) {
    rig.writeRecords({1, 2, 3, 4});
    rig.logFile.modifyRecords([](Json& records) {
        records.push_back({{"PK", "5"},
                           {"Distinct_ID", "record-5"},
                           {"Time_Stamp", "2020/01/01\n-00:00:00.000"}});
        return true;
    });
    connectAcknowledging();
    std::filesystem::remove(*rig.paths.configurationFile());
    rig.pass();
    const auto frames = peer.readFrames(5);
    ASSERT_EQ(frames.size(), 5u);
    peer.send(ackLinesFor({frames[0], frames[2]}));
    EXPECT_TRUE(waitUntil([&] {
        return distinctIDsInTheFile() == std::set<std::string>{"record-2", "record-4"};
    })) << rig.records().dump();
    rig.manager->waitForSocketQueue();
    EXPECT_TRUE(rig.mainTasks.empty());
    EXPECT_FALSE(std::filesystem::exists(*rig.paths.configurationFile()));

    peer.closeConnection();
    waitForTheClose();
    EXPECT_EQ(distinctIDsInTheFile(), (std::set<std::string>{"record-2", "record-4"}));
    rig.pass();
    ASSERT_TRUE(peer.accept());
    ASSERT_TRUE(waitUntil([&] { return rig.manager->isConnected(); }));
    rig.pass();
    const auto again = peer.readFrames(3); // the name, then what was not acknowledged
    ASSERT_EQ(again.size(), 3u);
    const std::vector<LogHostFrame> records(again.begin() + 1, again.end());
    EXPECT_EQ(distinctIDsOf(records), (std::multiset<std::string>{"record-2", "record-4"}));
    EXPECT_EQ(recordIDOf(records[0]), recordIDOf(frames[1])) << "the same record, not a new one";
    // Known to acknowledge from the earlier connection: without an announcement this time,
    // the records still wait for their Ack lines.
    peer.send(ackLinesFor({records[0]}));
    const std::string left = Json::parse(records[1].payload).value("Distinct_ID", "");
    EXPECT_TRUE(waitUntil([&] { return distinctIDsInTheFile() == std::set<std::string>{left}; }))
        << rig.records().dump();
    peer.send(ackLinesFor({records[1]}));
    EXPECT_TRUE(waitUntil([&] { return rig.records().empty(); })) << rig.records().dump();
}

// With a host that never sends an Ack line, a record leaves once the host's TCP took it.
TEST_F(AcknowledgingHostTest, AHostThatNeverAcknowledgedIsTrustedWithItsTCP) {
    rig.writeRecords({1, 2});
    connect();
    rig.pass();
    EXPECT_EQ(peer.readFrames(2).size(), 2u);
    EXPECT_TRUE(waitUntil([&] { return rig.records().empty(); }));
    EXPECT_FALSE(rig.manager->statistics().hostAcknowledges);
}

} // namespace
} // namespace moorline
