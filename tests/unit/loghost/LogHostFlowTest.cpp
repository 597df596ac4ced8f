#include "common/Json.h"
#include "tests/unit/upload/FrameClient.h"
#include "tests/unit/upload/UploadRig.h"
#include "tools/loghost/LogHost.h"

#include "common/FileDescriptor.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <gtest/gtest.h>
#include <mutex>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>

namespace moorline {
namespace {

using test::FrameClient;
using test::waitUntil;

constexpr std::size_t kReceiveBuffer = 32 * 1024;

std::string recordFrame(int number) {
    const Json record = {{"Distinct_ID", "record-" + std::to_string(number)},
                         {"Device_Info", std::string(500, 'x')}};
    return FrameClient::frame(record.dump(), 1);
}

// A log host on its own thread whose sink the test can declare full.
class LogHostFlowTest : public ::testing::Test {
protected:
    void start(std::size_t maxConnections = 64,
               const std::function<void(LogHost::Options&)>& adjust = {}) {
        LogHost::Options options;
        options.address = "127.0.0.1";
        options.port = 0;
        options.readStandardInput = false;
        options.receiveBufferBytes = kReceiveBuffer;
        options.maxConnections = maxConnections;
        if (adjust)
            adjust(options);
        host = std::make_unique<LogHost>(
            options,
            [this](LogHostRecord&& record) {
                std::lock_guard lock(mutex);
                received.push_back(Json::parse(record.payload).value("Distinct_ID", ""));
                if (std::find(connectionsSeen.begin(), connectionsSeen.end(), record.connection) ==
                    connectionsSeen.end())
                    connectionsSeen.push_back(record.connection);
                if (fillEvery > 0 && received.size() % fillEvery == 0)
                    return false;
                return !full;
            },
            [](const std::string&) {});
        std::string error;
        ASSERT_TRUE(host->listen(&error)) << error;
        runner = std::thread([this] { host->run(); });
    }
    void TearDown() override {
        if (runner.joinable()) {
            host->stop();
            runner.join();
        }
    }
    std::size_t count() {
        std::lock_guard lock(mutex);
        return received.size();
    }
    bool receivedRecord(const std::string& id) {
        std::lock_guard lock(mutex);
        return std::find(received.begin(), received.end(), id) != received.end();
    }

    std::unique_ptr<LogHost> host;
    std::thread runner;
    std::mutex mutex;
    std::vector<std::string> received;
    std::vector<std::uint64_t> connectionsSeen;
    std::atomic<bool> full{false};
    std::size_t fillEvery = 0; // the sink is full after every so many records
};

TEST_F(LogHostFlowTest, AFullSinkStopsTheReadingSoTheMonitorKeepsWhatWasNotTaken) {
    start();
    FrameClient client(host->port());
    ASSERT_TRUE(client.connected());
    full = true;
    std::string stream;
    constexpr int kRecords = 4000; // some 2 MB: far beyond what socket buffers take in
    for (int i = 0; i < kRecords; ++i)
        stream += recordFrame(i);

    const std::size_t sent = client.sendWithoutWaiting(stream);
    ASSERT_TRUE(waitUntil([&] { return count() > 0; }));
    // The host's TCP acknowledges what enters its receive buffer; wait until that stops.
    for (std::size_t before = client.unacknowledgedBytes();;) {
        if (!waitUntil([&] { return client.unacknowledgedBytes() != before; },
                       std::chrono::milliseconds(200)))
            break;
        before = client.unacknowledgedBytes();
    }
    const std::size_t acknowledged = sent - client.unacknowledgedBytes();
    const std::size_t delivered = count() * recordFrame(0).size();
    // The host's TCP took no more than the records handed on (the rest of one 64 KiB read
    // included) and what its small receive buffer holds for them.
    EXPECT_LE(count(), 64u * 1024 / recordFrame(0).size() + 1);
    EXPECT_LE(acknowledged, delivered + 4 * kReceiveBuffer);
    EXPECT_GT(client.unacknowledgedBytes(), 0u);

    full = false;
    host->resumeReading();
    ASSERT_TRUE(client.send(stream.substr(sent)));
    ASSERT_TRUE(waitUntil([&] { return count() == kRecords; })) << count();
}

TEST_F(LogHostFlowTest, ASinkThatFillsAgainAndAgainGetsEveryRecordOfEveryMonitor) {
    fillEvery = 50;
    start();
    constexpr int kMonitors = 4, kRecords = 500;
    std::vector<std::unique_ptr<FrameClient>> monitors;
    for (int m = 0; m < kMonitors; ++m) {
        monitors.push_back(std::make_unique<FrameClient>(host->port()));
        std::string stream;
        for (int i = 0; i < kRecords; ++i)
            stream += recordFrame(m * kRecords + i);
        monitors.back()->sendWithoutWaiting(stream);
    }
    // Room comes back each time the records stop coming.
    for (int i = 0; i < 200 && count() < kMonitors * kRecords; ++i) {
        const auto before = count();
        host->resumeReading();
        waitUntil([&] { return count() != before; }, std::chrono::milliseconds(100));
    }
    EXPECT_EQ(count(), std::size_t{kMonitors * kRecords});
    {
        std::lock_guard lock(mutex);
        fillEvery = 0;
    }
    host->resumeReading(); // so that the stop can read the connections to their end
}

TEST_F(LogHostFlowTest, StoppingHandsOnWhatTheConnectionsAlreadyHold) {
    start(1);
    FrameClient client(host->port());
    full = true;
    ASSERT_TRUE(client.send(recordFrame(0)));
    ASSERT_TRUE(waitUntil([&] { return count() == 1; }));
    std::string stream;
    for (int i = 1; i <= 20; ++i)
        stream += recordFrame(i);
    ASSERT_TRUE(client.send(stream)); // into the host's receive buffer: acknowledged, unread
    // A monitor beyond the connection limit, waiting to be accepted, has sent a record too.
    FrameClient waiting(host->port());
    ASSERT_TRUE(waiting.send(recordFrame(21)));
    ASSERT_TRUE(waitUntil(
        [&] { return client.unacknowledgedBytes() == 0 && waiting.unacknowledgedBytes() == 0; }));

    host->stop();
    full = false;
    host->resumeReading();
    runner.join();
    EXPECT_EQ(count(), 22u);
    EXPECT_TRUE(receivedRecord("record-21"));
}

TEST_F(LogHostFlowTest, MonitorsBeyondTheConnectionLimitWaitForAPlace) {
    start(2);
    FrameClient first(host->port()), second(host->port());
    ASSERT_TRUE(first.send(recordFrame(1)) && second.send(recordFrame(2)));
    ASSERT_TRUE(waitUntil([&] { return count() == 2; }));

    FrameClient third(host->port()); // in the listen backlog
    ASSERT_TRUE(third.send(recordFrame(3)));
    ASSERT_TRUE(first.send(recordFrame(4)));
    ASSERT_TRUE(waitUntil([&] { return receivedRecord("record-4"); }));
    EXPECT_FALSE(receivedRecord("record-3"));

    first.close();
    EXPECT_TRUE(waitUntil([&] { return receivedRecord("record-3"); }));
}

TEST_F(LogHostFlowTest, AcknowledgementsGoToTheirConnectionOneWriteForEachBatch) {
    std::vector<std::uint64_t> connections;
    start();
    FrameClient first(host->port()), second(host->port());
    // The announcement comes first, on every connection.
    EXPECT_EQ(first.receive(std::chrono::seconds(10)), "Ack=\n");
    EXPECT_EQ(second.receive(std::chrono::seconds(10)), "Ack=\n");
    // One after the other, so that the connections are seen in this order.
    ASSERT_TRUE(first.send(recordFrame(1)));
    ASSERT_TRUE(waitUntil([&] { return count() == 1; }));
    ASSERT_TRUE(second.send(recordFrame(2)));
    ASSERT_TRUE(waitUntil([&] { return count() == 2; }));
    {
        std::lock_guard lock(mutex);
        connections = connectionsSeen;
    }
    ASSERT_EQ(connections.size(), 2u);
    ASSERT_NE(connections[0], connections[1]);
    host->acknowledge({{connections[0], "1@a"},
                       {connections[1], "2@b"},
                       {connections[0], "3@c"},
                       {connections[0] + connections[1] + 1, "4@d"}});
    EXPECT_EQ(first.receive(std::chrono::seconds(10)), "Ack=1@a\nAck=3@c\n");
    EXPECT_EQ(second.receive(std::chrono::seconds(10)), "Ack=2@b\n");
}

TEST(LogHostAcknowledgementTest, OnlyARecordIdThatFitsOneLineIsAcknowledged) {
    const struct {
        std::optional<std::string> recordId;
        bool acknowledged;
    } cases[] = {
        {"7@2024/05/01-09:00:00.000", true},
        {"", true},
        {"caf\u00e9 \u2713", true},
        {std::nullopt, false},
        {"7\n@x", false},
        {"7\r", false},
        {std::string("a\0b", 3), false},
        {"tab\there", false},
        {"del\x7f", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LogHost::acknowledgeable(c.recordId).has_value(), c.acknowledged)
            << c.recordId.value_or("(none)");

    // The printed line's record gives it, when it is a text.
    std::optional<std::string> id;
    LogHost::recordLine(R"({"Record_ID":"5@x"})", "desk", "127.0.0.1:1", &id);
    EXPECT_EQ(id, "5@x");
    for (const char* payload :
         {R"({"Record_ID":5})", "not json", R"(["Record_ID"])", R"({"Record_ID":"5\u0001"})"}) {
        LogHost::recordLine(payload, "desk", "127.0.0.1:1", &id);
        EXPECT_FALSE(id) << payload;
    }
}

// A connection from the source address (IPv4 loopback text), connecting without waiting.
FileDescriptor connectFrom(const char* source, std::uint16_t port) {
    FileDescriptor fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    ::inet_pton(AF_INET, source, &address.sin_addr);
    if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return FileDescriptor();
    ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    address.sin_port = htons(port);
    const int result = ::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address);
    return result == 0 || errno == EINPROGRESS ? std::move(fd) : FileDescriptor();
}

TEST_F(LogHostFlowTest, AnIdleFloodDoesNotShutAWellBehavedMonitorOut) {
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    limit.rlim_cur = limit.rlim_max;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
    constexpr int kPerSource = 1000;
    ASSERT_GE(limit.rlim_cur, rlim_t{7 * kPerSource}) << "too few file descriptors";
    start(1000, [](LogHost::Options& options) {
        options.maxConnectionsPerAddress = 500;
        options.firstFrameTimeout = std::chrono::seconds(60); // room is made, not waited for
    });

    // Thousands of connections that never send, from three addresses: beyond both limits.
    std::vector<FileDescriptor> idle;
    for (const char* source : {"127.0.0.1", "127.0.0.2", "127.0.0.3"}) {
        for (int i = 0; i < kPerSource; ++i) {
            idle.push_back(connectFrom(source, host->port()));
            ASSERT_TRUE(idle.back().valid()) << source << " " << i;
        }
    }
    // And one that sends a frame a byte a second.
    std::atomic<bool> done{false};
    std::thread slow([&] {
        FrameClient client(host->port());
        const std::string frame = recordFrame(-1);
        for (std::size_t i = 0; i < frame.size() && !done; ++i) {
            client.send(frame.substr(i, 1));
            for (int tick = 0; tick < 10 && !done; ++tick)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(1500)); // the flood is idle now

    FrameClient monitor(host->port());
    std::string stream = FrameClient::frame("desk", 2);
    for (int i = 1; i <= 5; ++i)
        stream += recordFrame(i);
    EXPECT_TRUE(monitor.send(stream));
    EXPECT_TRUE(waitUntil([&] { return count() == 5; })) << count();
    done = true;
    slow.join();
    EXPECT_FALSE(receivedRecord("record--1"));
}

TEST_F(LogHostFlowTest, ConnectionsThatSendNoWholeFrameInTimeAreClosed) {
    using std::chrono::milliseconds;
    start(64, [](LogHost::Options& options) {
        options.firstFrameTimeout = milliseconds(300);
        options.idleTimeout = milliseconds(1200);
    });
    const auto began = std::chrono::steady_clock::now();
    FrameClient silent(host->port()), trickling(host->port()), monitor(host->port());
    ASSERT_TRUE(monitor.sendFrame("desk", 2));
    const std::string frame = recordFrame(1);
    // A frame trickling in does not count until it is whole.
    for (std::size_t i = 0; i < 5; ++i) {
        ASSERT_TRUE(trickling.send(frame.substr(i, 1)));
        std::this_thread::sleep_for(milliseconds(40));
    }
    EXPECT_TRUE(silent.closedByHostWithin(milliseconds(5000)));
    EXPECT_TRUE(trickling.closedByHostWithin(milliseconds(5000)));
    // The monitor that sent a frame is kept beyond the first timeout, until it idles.
    EXPECT_FALSE(monitor.closedByHostWithin(milliseconds(400)));
    ASSERT_TRUE(monitor.send(frame));
    const auto sent = std::chrono::steady_clock::now();
    EXPECT_TRUE(monitor.closedByHostWithin(milliseconds(5000)));
    EXPECT_GE(std::chrono::steady_clock::now() - sent, milliseconds(1200));
    EXPECT_GE(std::chrono::steady_clock::now() - began, milliseconds(1200));
    EXPECT_TRUE(receivedRecord("record-1"));
}

TEST(LogHostRecordLineTest, PayloadsAreShownAsJsonOrAsText) {
    const std::string deep = std::string(30000, '[') + std::string(30000, ']');
    const struct {
        std::string payload;
        Json shown;
    } cases[] = {
        {R"({"Type":"OS"})", Json{{"Type", "OS"}}},
        {"not json", "not json"},
        // Writing it out again would recurse once per level.
        {deep, deep},
        {std::string(64, '[') + std::string(64, ']'),
         Json::parse(std::string(64, '[') + std::string(64, ']'))},
        {R"({"a":"[[[[ {{{{ \" [[[["})", Json{{"a", "[[[[ {{{{ \" [[[["}}},
    };
    for (const auto& c : cases) {
        const Json line = Json::parse(LogHost::recordLine(c.payload, "desk", "127.0.0.1:1"));
        EXPECT_EQ(line["record"], c.shown) << c.payload.substr(0, 40);
        EXPECT_EQ(line["computerName"], "desk");
    }
}

} // namespace
} // namespace moorline
