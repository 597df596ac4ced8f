// 500 simulated monitors on loopback each upload 200 event records (frames as a monitor sends
// them) through moorline-loghost --database into a local PostgreSQL server that keeps its
// durability settings. Reported: records stored per second from the first byte sent until the
// last record is in the table, the host's peak resident memory, records stored versus sent,
// and the CPU time the host and the database server spent (a figure that does not depend on
// what else the machine runs).
#include "common/Json.h"
#include "monitor/eventlog/SocketData.h"
#include "tests/support/PostgresServer.h"
#include "tests/support/ProcessUsage.h"
#include "tests/unit/upload/FrameClient.h"
#include "tests/unit/upload/UploadRig.h"
#include "tools/loghost/PostgresConnection.h"

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace moorline;
using test::cpuSeconds;

constexpr int kMonitors = 500;
constexpr int kRecordsPerMonitor = 200;

// A record as a monitor uploads it: pretty-printed JSON with the newlines removed.
std::string recordPayload(int monitor, int number) {
    char dock[32];
    std::snprintf(dock, sizeof dock, "HV3100A-00E04C68%04X", monitor);
    const Json record = {{"Computer_Name", "bench-" + std::to_string(monitor)},
                         {"User_Name", "alice"},
                         {"Unique_Dock_Name", dock},
                         {"Connected", number % 2 ? "0" : "1"},
                         {"Type", "Device (non-storage)"},
                         {"Device_Type", "Human Interface Device"},
                         {"Description", "USB Receiver"},
                         {"Port", "USB"},
                         {"VID", "0x046d"},
                         {"PID", "0xc52b"},
                         {"Distinct_ID", std::to_string(number / 2)},
                         {"Manufacturer", "Logitech"},
                         {"Time_Stamp", "2024/05/01-10:00:01.123"},
                         {kUploadRecordIDKey, uploadRecordID(number, "2024/05/01-09:59:58.001")}};
    std::string text = record.dump(2);
    std::erase(text, '\n');
    return text;
}

// One monitor's whole upload: its name, then its records.
std::string monitorStream(int monitor) {
    std::string stream = test::FrameClient::frame("bench-" + std::to_string(monitor), 2);
    for (int i = 0; i < kRecordsPerMonitor; ++i)
        stream += test::FrameClient::frame(recordPayload(monitor, i), 1);
    return stream;
}

// Sends every stream over its own non-blocking connection, as fast as the host takes them,
// and ends each connection's sending side when its stream is through.
bool uploadAll(std::uint16_t port, const std::vector<std::string>& streams) {
    struct Connection {
        int fd;
        const std::string* stream;
        std::size_t sent = 0;
    };
    std::vector<Connection> connections;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    for (const auto& stream : streams) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 &&
            errno != EINPROGRESS) {
            ::close(fd);
            return false;
        }
        connections.push_back({fd, &stream});
    }
    std::size_t open = connections.size();
    std::vector<pollfd> fds;
    while (open > 0) {
        fds.clear();
        for (const auto& c : connections) {
            if (c.sent < c.stream->size())
                fds.push_back({c.fd, POLLOUT, 0});
        }
        if (::poll(fds.data(), fds.size(), 10000) <= 0)
            return false;
        for (auto& c : connections) {
            while (c.sent < c.stream->size()) {
                const ssize_t n = ::send(c.fd, c.stream->data() + c.sent, c.stream->size() - c.sent,
                                         MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                c.sent += static_cast<std::size_t>(n);
                if (c.sent == c.stream->size()) {
                    ::shutdown(c.fd, SHUT_WR);
                    --open;
                }
            }
        }
    }
    for (const auto& c : connections)
        ::close(c.fd);
    return true;
}

// CPU seconds of a process and its children that are still running.
double treeCpuSeconds(pid_t parent) {
    double total = cpuSeconds(parent);
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream stat(entry.path() / "stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        const auto end = text.rfind(')');
        if (end == std::string::npos)
            continue;
        std::istringstream fields(text.substr(end + 2));
        std::string state;
        pid_t ppid = 0;
        if (fields >> state >> ppid && ppid == parent)
            total += cpuSeconds(std::stoi(name));
    }
    return total;
}

// The process's peak resident memory in MB (VmHWM), or -1.
double peakResidentMB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    }
    return -1;
}

void BM_FleetUploadIntoPostgres(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        test::PostgresServer server({.durable = true});
        std::string error;
        if (!server.start(&error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        test::TempDir directory;
        test::LogHostProcess host;
        if (!host.start(directory.path(), 0, {"--database", server.conninfo()}, false)) {
            state.SkipWithError("moorline-loghost did not start");
            return;
        }
        auto database = PostgresConnection::open(server.conninfo(), &error);
        if (!database) {
            state.SkipWithError(error.c_str());
            return;
        }
        std::vector<std::string> streams;
        for (int m = 0; m < kMonitors; ++m)
            streams.push_back(monitorStream(m));
        const long sent = long{kMonitors} * kRecordsPerMonitor;
        const auto stored = [&] {
            const auto result = database->exec("SELECT count(*) FROM moorline_records");
            return result.ok() ? std::stol(result.value(0, 0).value_or("0")) : -1L;
        };
        const double hostCpuBefore = cpuSeconds(host.pid());
        const double databaseCpuBefore = treeCpuSeconds(server.serverPid());
        state.ResumeTiming();

        const auto started = std::chrono::steady_clock::now();
        const bool uploaded = uploadAll(host.port(), streams);
        // Counted every 50 ms: counting scans the table, and more often it would take a good
        // part of the database's time from the storing it measures.
        long count = 0;
        const auto limit = started + std::chrono::seconds(120);
        while ((count = stored()) < sent && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const auto allStored = std::chrono::steady_clock::now();

        state.PauseTiming();
        const double seconds = std::chrono::duration<double>(allStored - started).count();
        state.counters["records_sent"] = static_cast<double>(sent);
        state.counters["records_stored"] = static_cast<double>(count);
        state.counters["records_per_s"] = static_cast<double>(count) / seconds;
        state.counters["host_peak_MB"] = peakResidentMB(host.pid());
        // What it cost, whatever else the machine was doing meanwhile.
        state.counters["host_cpu_s"] = cpuSeconds(host.pid()) - hostCpuBefore;
        state.counters["database_cpu_s"] = treeCpuSeconds(server.serverPid()) - databaseCpuBefore;
        host.stop();
        if (!uploaded)
            state.SkipWithError("the upload did not go through");
        else if (count != sent)
            state.SkipWithError("records stored differ from records sent");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FleetUploadIntoPostgres)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
