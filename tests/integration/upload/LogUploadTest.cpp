#include "common/SettingsKeys.h"
#include "monitor/eventlog/MLSocketClientManager.h"
#include "monitor/eventlog/SocketData.h"
#include "tests/integration/netns/NetnsSandbox.h"
#include "tests/support/ProcessUsage.h"
#include "tests/unit/upload/AcknowledgedMonitor.h"
#include "tests/unit/upload/FrameClient.h"
#include "tests/unit/upload/UploadRig.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <net/if.h>
#include <numeric>
#include <random>
#include <set>
#include <sstream>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace moorline {
namespace {

using test::cpuSeconds;
using test::FrameClient;
using test::LogHostProcess;
using test::openDescriptors;
using test::TestPeer;
using test::UploadRig;
using test::waitUntil;

std::vector<std::int64_t> range(std::int64_t first, std::int64_t last) {
    std::vector<std::int64_t> values(static_cast<std::size_t>(last - first + 1));
    std::iota(values.begin(), values.end(), first);
    return values;
}

// Passes, as the monitor's ticks make them, until the condition holds.
bool passUntil(UploadRig& rig, const std::function<bool()>& condition, int passes = 200) {
    for (int i = 0; i < passes; ++i) {
        rig.pass();
        rig.manager->waitForSocketQueue();
        if (waitUntil(condition, std::chrono::milliseconds(50)))
            return true;
    }
    return false;
}

std::set<std::string> distinctIDs(const std::vector<Json>& lines) {
    std::set<std::string> ids;
    for (const auto& line : lines)
        ids.insert(line["record"].value("Distinct_ID", ""));
    return ids;
}

std::set<std::string> idsOf(const std::vector<std::int64_t>& pks) {
    std::set<std::string> ids;
    for (const auto pk : pks)
        ids.insert("record-" + std::to_string(pk));
    return ids;
}

// Brings up the loopback link of a fresh network namespace.
void loopbackUp() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(fd, 0);
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    request.ifr_flags = IFF_UP | IFF_LOOPBACK | IFF_RUNNING;
    EXPECT_EQ(::ioctl(fd, SIOCSIFFLAGS, &request), 0);
    ::close(fd);
}

class LogUploadTest : public ::testing::Test {
protected:
    UploadRig rig;
    LogHostProcess host;
};

TEST_F(LogUploadTest, RecordsReachTheLogHostAndItsCommandChangesTheSettingsFile) {
    rig.settings.performAndSynchronize(
        [](MLConfigurationManager& settings) { settings.setBool(true, kEnableAutoSwitch); });
    ASSERT_TRUE(host.start(rig.root.path(), 0, {"--send", "IsAutoSwitchEnabled=false"}));
    rig.setHost("127.0.0.1", host.port());
    rig.dock();
    rig.writeRecords(range(1, 20));

    ASSERT_TRUE(passUntil(rig, [&] { return host.records().size() >= 20; }));
    const auto lines = host.records();
    EXPECT_EQ(distinctIDs(lines), idsOf(range(1, 20)));
    EXPECT_EQ(lines[0]["computerName"], MLLogItem::computerNameOfHost());
    EXPECT_EQ(lines[0]["address"].get<std::string>().rfind("127.0.0.1:", 0), 0u);
    EXPECT_TRUE(waitUntil([&] { return rig.records().empty(); }));

    ASSERT_TRUE(waitUntil([&] { return !rig.mainTasks.empty(); }));
    rig.runMainTasks();
    EXPECT_EQ(rig.settingsOnDisk()[kEnableAutoSwitch], false);
    // Told once: the host's acknowledgements come in chunks of their own, which change no
    // setting and are not announced.
    EXPECT_EQ(rig.distributed.posts.size(), 1u);
}

// Without a database a record is acknowledged once its line is written to the output file.
TEST_F(LogUploadTest, TheHostAcknowledgesWhatItWroteToItsFile) {
    ASSERT_TRUE(host.start(rig.root.path()));
    test::AcknowledgedMonitor monitor("desk");
    monitor.add(1, 500);
    ASSERT_TRUE(monitor.connect(host.port()));
    EXPECT_TRUE(monitor.awaitAcknowledgements(std::chrono::seconds(10))) << monitor.waiting();
    EXPECT_TRUE(monitor.announced());
    EXPECT_EQ(host.records().size(), 500u);

    // Records that cannot be acknowledged are written all the same and get no line.
    FrameClient old(host.port());
    ASSERT_TRUE(old.sendFrame("old", 2) && old.sendFrame(R"({"Distinct_ID":"x"})", 1) &&
                old.sendFrame(R"({"Record_ID":"1\u0007@x"})", 1) &&
                old.sendFrame(R"({"Record_ID":"2@x"})", 1));
    std::string received;
    ASSERT_TRUE(waitUntil([&] {
        received += old.receive(std::chrono::milliseconds(10));
        return received.find("Ack=2@x\n") != std::string::npos;
    }));
    EXPECT_EQ(received, "Ack=\nAck=2@x\n");
}

// The kernel's ephemeral range narrowed to the host's port, and nothing listening there: every
// connect to it picks that port as its own and meets itself. The client must not take that
// for a log host (its records would be "acknowledged" by its own socket and removed).
TEST(LogUploadSelfConnection, AConnectionThatMeetsItselfIsRefusedAndKeepsTheRecords) {
    test::runInFreshNetworkNamespace([] {
        loopbackUp();
        constexpr std::uint16_t kPort = 47113;
        std::ofstream("/proc/sys/net/ipv4/ip_local_port_range") << kPort << " " << kPort;
        UploadRig rig;
        rig.setHost("127.0.0.1", kPort);
        rig.dock();
        rig.writeRecords(range(1, 10));
        for (int i = 0; i < 10; ++i) {
            rig.pass();
            rig.manager->waitForSocketQueue();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_FALSE(rig.manager->isConnected());
        EXPECT_EQ(rig.recordPKs(), range(1, 10));
    });
}

TEST_F(LogUploadTest, RecordsWrittenWhileTheHostIsAwayAreSentWhenItComesBack) {
    ASSERT_TRUE(host.start(rig.root.path()));
    const auto port = host.port();
    rig.setHost("127.0.0.1", port);
    rig.dock();
    rig.writeRecords(range(1, 10));
    ASSERT_TRUE(passUntil(rig, [&] { return rig.records().empty(); }));

    host.stop();
    rig.writeRecords(range(11, 30));
    // Passes while the host is away: the connection breaks, attempts fail, nothing is lost.
    ASSERT_TRUE(passUntil(rig, [&] { return !rig.manager->isConnected(); }));
    for (int i = 0; i < 5; ++i)
        passUntil(
            rig, [] { return false; }, 1);
    EXPECT_EQ(rig.recordPKs().size(), 20u);

    ASSERT_TRUE(host.start(rig.root.path(), port));
    ASSERT_TRUE(passUntil(rig, [&] { return rig.records().empty(); }));
    ASSERT_TRUE(waitUntil([&] { return distinctIDs(host.records()).size() == 30; }));
    EXPECT_EQ(distinctIDs(host.records()), idsOf(range(1, 30)));
}

TEST_F(LogUploadTest, AHostThatNeverReadsKeepsTheQueueBounded) {
    TestPeer stalled; // accepts, never reads
    rig.setHost("127.0.0.1", stalled.port());
    rig.dock();
    // More than the loopback socket buffers and the queue's cap take in together.
    constexpr std::size_t kRecords = 6000;
    rig.writeRecords(range(1, kRecords), 1000);
    rig.pass();
    ASSERT_TRUE(stalled.accept());
    ASSERT_TRUE(waitUntil([&] { return rig.manager->isConnected(); }));

    // Every pass finds the same records in the file; none is queued twice, and the queue
    // stays under its cap instead of growing by the whole file each pass.
    for (int pass = 0; pass < 6; ++pass) {
        rig.pass();
        rig.manager->waitForSocketQueue();
        const auto figures = rig.manager->statistics();
        EXPECT_LE(figures.queuedBytes, MLSocketClientManager::kMaxQueuedBytes + 2000);
        EXPECT_LE(figures.queuedFrames, MLSocketClientManager::kMaxQueuedBytes / 1000 + 1);
        EXPECT_LE(figures.recordsInProgress, kRecords);
    }
    // What the host's TCP never took stays in the file.
    EXPECT_FALSE(rig.records().empty());
}

TEST_F(LogUploadTest, GarbageFromTheHostLeavesTheClientWorking) {
    TestPeer peer;
    rig.setHost("127.0.0.1", peer.port());
    rig.dock();
    rig.writeRecords({1});
    rig.pass();
    ASSERT_TRUE(peer.accept());
    ASSERT_TRUE(waitUntil([&] { return rig.manager->isConnected(); }));
    ASSERT_EQ(peer.readFrames(1).size(), 1u); // the computer name

    std::mt19937 random(42);
    std::string garbage(64 * 1024, '\0');
    for (auto& c : garbage)
        c = static_cast<char>(random());
    garbage += "\xFF\xFE=\n=\n\0\r\n==true";
    peer.send(garbage);
    ASSERT_TRUE(waitUntil([&] { return !rig.mainTasks.empty(); }));
    rig.runMainTasks();

    EXPECT_TRUE(rig.manager->isConnected());
    rig.pass();
    ASSERT_EQ(peer.readFrames(1).size(), 1u);
    EXPECT_TRUE(waitUntil([&] { return rig.records().empty(); }));
    EXPECT_TRUE(rig.settingsOnDisk().is_object());
}

TEST_F(LogUploadTest, TheLogHostClosesABadStreamAndServesOtherMonitors) {
    ASSERT_TRUE(host.start(rig.root.path()));
    FrameClient bad(host.port());
    FrameClient good(host.port());
    ASSERT_TRUE(bad.connected() && good.connected());

    std::string corrupted = FrameClient::frame("{\"Type\":\"x\"}", 1);
    corrupted.back() ^= 1;
    bad.send(corrupted);
    EXPECT_TRUE(bad.closedByHost());

    good.send(FrameClient::frame("desk", 2) + FrameClient::frame("{\"Distinct_ID\":\"a\"}", 1) +
              FrameClient::frame("not json", 1));
    ASSERT_TRUE(waitUntil([&] { return host.records().size() == 2; }));
    const auto lines = host.records();
    EXPECT_EQ(lines[0]["computerName"], "desk");
    EXPECT_EQ(lines[0]["record"], (Json{{"Distinct_ID", "a"}}));
    EXPECT_EQ(lines[1]["record"], "not json");

    const std::string diagnostics = host.stop();
    EXPECT_NE(diagnostics.find("bad frame"), std::string::npos) << diagnostics;
}

// The descriptor limit that leaves the process room for exactly count more descriptors (a new
// descriptor takes the lowest free number, and the limit bounds the number).
rlim_t limitWithRoomFor(const std::set<int>& open, int count) {
    int limit = 0;
    for (int free = 0; free < count; ++limit)
        if (!open.contains(limit))
            ++free;
    return static_cast<rlim_t>(limit);
}

std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// At its descriptor limit the host cannot accept: it says so, waits before it tries again
// instead of spinning, goes on serving the monitors it has, and takes the waiting ones as soon
// as descriptors are free again.
TEST_F(LogUploadTest, AtItsDescriptorLimitTheHostBacksOffAndServesTheConnectionsItHas) {
#if defined(__SANITIZE_ADDRESS__)
    // The undefined-behaviour checks open a pipe to test memory, which fails at the limit and
    // ends the host with a false report.
    GTEST_SKIP() << "needs a host built without the sanitizers";
#endif
    ASSERT_TRUE(host.start(rig.root.path()));
    const pid_t pid = host.pid();
    const auto before = openDescriptors(pid);
    const rlim_t room = limitWithRoomFor(before, 2); // two connections
    const rlimit limit{room, room};
    ASSERT_EQ(prlimit(pid, RLIMIT_NOFILE, &limit, nullptr), 0);

    std::vector<std::unique_ptr<FrameClient>> clients;
    for (int i = 0; i < 4; ++i) { // the kernel's backlog takes all four
        clients.push_back(std::make_unique<FrameClient>(host.port()));
        ASSERT_TRUE(clients.back()->connected());
    }
    ASSERT_TRUE(waitUntil([&] { return openDescriptors(pid).size() == before.size() + 2; }));
    clients[0]->send(FrameClient::frame("desk", 2) +
                     FrameClient::frame("{\"Distinct_ID\":\"first\"}", 1));
    ASSERT_TRUE(waitUntil([&] { return host.records().size() == 1; }));

    // A host that retried at once would use most of a processor while it waits.
    const double cpuBefore = cpuSeconds(pid);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_LT(cpuSeconds(pid) - cpuBefore, 0.25);

    clients[0]->close();
    clients[1]->close();
    clients[2]->send(FrameClient::frame("dock", 2) +
                     FrameClient::frame("{\"Distinct_ID\":\"waited\"}", 1));
    ASSERT_TRUE(waitUntil([&] { return host.records().size() == 2; }));
    EXPECT_EQ(host.records()[1]["record"], (Json{{"Distinct_ID", "waited"}}));

    const std::string diagnostics = host.stop();
    EXPECT_GE(count(diagnostics, "accept failed"), 1u) << diagnostics;
    EXPECT_LE(count(diagnostics, "accept failed"), 2u) << diagnostics;
}

} // namespace
} // namespace moorline
