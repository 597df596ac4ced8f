// Fleet ingest (all monitors come from 127.0.0.1, so the host is let take them all from one
// address). First: 500 simulated monitors on loopback each upload 200 event records (frames as a
// monitor sends them) through moorline-loghost --database into a local PostgreSQL server that keeps
// its durability settings. Reported: records stored per second from the first byte sent until the
// last record is in the table, the host's peak resident memory, records stored versus sent,
// and the CPU time the host and the database server spent (a figure that does not depend on
// what else the machine runs).
#include "common/Json.h"
#include "monitor/eventlog/SocketData.h"
#include "tests/support/PostgresServer.h"
#include "tests/support/ProcessUsage.h"
#include "tests/unit/upload/FrameClient.h"
#include "tests/unit/upload/UploadRig.h"
#include "tools/loghost/FleetRecord.h"
#include "tools/loghost/FleetSchema.h"
#include "tools/loghost/LogHost.h"
#include "tools/loghost/PostgresArray.h"
#include "tools/loghost/PostgresConnection.h"
#include "tools/loghost/PostgresFleetStore.h"

#include <arpa/inet.h>
#include <array>
#include <benchmark/benchmark.h>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <netinet/in.h>
#include <poll.h>
#include <span>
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
    // Like a monitor, each reads what the host sends (its acknowledgements) until the host
    // ends the connection: closing with bytes unread would reset it, and the host would lose
    // what it had not read yet.
    std::vector<bool> ended(connections.size(), false);
    for (std::size_t left = connections.size(); left > 0;) {
        fds.clear();
        std::vector<std::size_t> which;
        for (std::size_t i = 0; i < connections.size(); ++i) {
            if (!ended[i]) {
                fds.push_back({connections[i].fd, POLLIN, 0});
                which.push_back(i);
            }
        }
        if (::poll(fds.data(), fds.size(), 60000) <= 0)
            return false;
        for (std::size_t k = 0; k < fds.size(); ++k) {
            if (!fds[k].revents)
                continue;
            char buffer[16384];
            const ssize_t n = ::recv(fds[k].fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                ended[which[k]] = true;
                --left;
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
        if (!host.start(directory.path(), 0,
                        {"--database", server.conninfo(), "--max-connections-per-address", "1000"},
                        false)) {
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

// The records of every monitor as the host receives them.
std::vector<LogHostRecord> receivedRecords() {
    std::vector<LogHostRecord> records;
    for (int m = 0; m < kMonitors; ++m) {
        for (int i = 0; i < kRecordsPerMonitor; ++i)
            records.push_back(LogHostRecord{recordPayload(m, i), "bench-" + std::to_string(m),
                                            "127.0.0.1", 1, std::chrono::system_clock::now(), 0});
    }
    return records;
}

// The former way in, for comparison: one INSERT of column arrays per batch.
constexpr const char* kArrayInsert =
    "INSERT INTO moorline_records (record_key, received_at, sender_address, sender_name, type, "
    "time_stamp, unique_dock_name, computer_name, user_name, record) "
    "SELECT * FROM unnest($1::bytea[], $2::timestamptz[], $3::inet[], $4::text[], $5::text[], "
    "$6::timestamp[], $7::text[], $8::text[], $9::text[], $10::jsonb[]) "
    "ON CONFLICT (record_key) DO NOTHING";

std::vector<std::optional<std::string>> arrayParameters(std::span<const FleetRecord> rows) {
    std::array<PostgresArray, 10> columns;
    const auto optional = [](PostgresArray& array, const std::optional<std::string>& value) {
        value ? array.add(*value) : array.addNull();
    };
    for (const auto& row : rows) {
        std::string key;
        if (row.key) {
            key = "\\x";
            for (const char c : *row.key) {
                char digits[3];
                std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned char>(c));
                key += digits;
            }
        }
        optional(columns[0], row.key ? std::optional(key) : std::nullopt);
        const std::time_t seconds = std::chrono::system_clock::to_time_t(row.receivedAt);
        std::tm parts{};
        gmtime_r(&seconds, &parts);
        char received[32];
        std::strftime(received, sizeof received, "%Y-%m-%d %H:%M:%S+00", &parts);
        columns[1].add(received);
        optional(columns[2], row.senderAddress);
        columns[3].add(row.senderName);
        optional(columns[4], row.type);
        optional(columns[5], row.timeStamp);
        optional(columns[6], row.uniqueDockName);
        optional(columns[7], row.computerName);
        optional(columns[8], row.userName);
        columns[9].add(row.record);
    }
    std::vector<std::optional<std::string>> parameters;
    for (auto& column : columns)
        parameters.emplace_back(column.take());
    return parameters;
}

// The same 100,000 rows stored four ways in one run on one durable server, each into its own
// database with the host's schema: PostgreSQL's own COPY (one statement, the limit), the
// former batched INSERT of column arrays, the host's store (per batch of 1000: COPY into a
// staging table and one INSERT ... ON CONFLICT, over one connection) and the whole host
// (monitors on loopback, its two database connections). Reported: records per second of each
// and each one's share of COPY's rate; every way must store every record once (the host's
// store is also given its first batch again, which must add nothing).
void BM_FleetIngestAgainstCopy(benchmark::State& state) {
    constexpr std::size_t kBatch = 1000;
    for (auto _ : state) {
        test::PostgresServer server({.durable = true});
        std::string error;
        if (!server.start(&error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        std::vector<FleetRecord> rows;
        for (const auto& record : receivedRecords())
            rows.push_back(*FleetRecord::fromReceived(record));
        const long total = static_cast<long>(rows.size());
        std::map<std::string, std::unique_ptr<PostgresConnection>> databases;
        for (const char* name : {"copy", "insert", "store", "host"}) {
            server.psql(std::string("CREATE DATABASE ") + name, "postgres", &error);
            auto connection = PostgresConnection::open(server.conninfo(name), &error);
            if (!connection || !FleetSchema::migrate(*connection, &error)) {
                state.SkipWithError(error.c_str());
                return;
            }
            databases[name] = std::move(connection);
        }
        const auto count = [&](const char* name) {
            const auto result = databases[name]->exec("SELECT count(*) FROM moorline_records");
            return result.ok() ? std::stol(result.value(0, 0).value_or("0")) : -1L;
        };
        const auto timed = [](const std::function<bool()>& work) {
            const auto started = std::chrono::steady_clock::now();
            const bool ok = work();
            return ok ? std::chrono::duration<double>(std::chrono::steady_clock::now() - started)
                            .count()
                      : -1.0;
        };
        const std::span<const FleetRecord> all(rows);

        auto& copy = *databases["copy"];
        const std::string copyText = PostgresFleetStore::copyRows(all);
        const double copySeconds = timed([&] {
            return copy
                .copyIn("COPY moorline_records (record_key, received_at, "
                        "sender_address, sender_name, type, time_stamp, unique_dock_name, "
                        "computer_name, user_name, record) FROM STDIN",
                        copyText)
                .ok();
        });

        auto& insert = *databases["insert"];
        const double insertSeconds = timed([&] {
            for (std::size_t at = 0; at < rows.size(); at += kBatch) {
                const auto batch = all.subspan(at, std::min(kBatch, rows.size() - at));
                if (!insert.exec(kArrayInsert, arrayParameters(batch)).ok())
                    return false;
            }
            return true;
        });

        auto store = PostgresFleetStore::open(server.conninfo("store"), &error);
        if (!store) {
            state.SkipWithError(error.c_str());
            return;
        }
        const double storeSeconds = timed([&] {
            for (std::size_t at = 0; at < rows.size(); at += kBatch) {
                const auto batch = all.subspan(at, std::min(kBatch, rows.size() - at));
                if (store->store(batch).settled != batch.size())
                    return false;
            }
            return true;
        });
        const bool storedAgainOnce = store->store(all.subspan(0, kBatch)).inserted == 0;

        test::TempDir directory;
        test::LogHostProcess host;
        if (!host.start(
                directory.path(), 0,
                {"--database", server.conninfo("host"), "--max-connections-per-address", "1000"},
                false)) {
            state.SkipWithError("moorline-loghost did not start");
            return;
        }
        std::vector<std::string> streams;
        for (int m = 0; m < kMonitors; ++m)
            streams.push_back(monitorStream(m));
        const double hostSeconds = timed([&] {
            if (!uploadAll(host.port(), streams))
                return false;
            const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
            while (count("host") < total && std::chrono::steady_clock::now() < limit)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            return count("host") == total;
        });
        host.stop();

        const auto rate = [&](double seconds) { return seconds > 0 ? total / seconds : 0.0; };
        state.counters["copy_per_s"] = rate(copySeconds);
        state.counters["insert_per_s"] = rate(insertSeconds);
        state.counters["store_per_s"] = rate(storeSeconds);
        state.counters["host_per_s"] = rate(hostSeconds);
        state.counters["insert_vs_copy"] = rate(insertSeconds) / rate(copySeconds);
        state.counters["store_vs_copy"] = rate(storeSeconds) / rate(copySeconds);
        state.counters["host_vs_copy"] = rate(hostSeconds) / rate(copySeconds);
        for (const char* name : {"copy", "insert", "store", "host"}) {
            if (count(name) != total)
                state.SkipWithError((std::string(name) + ": " + std::to_string(count(name)) +
                                     " rows stored of " + std::to_string(total))
                                        .c_str());
        }
        if (!storedAgainOnce)
            state.SkipWithError("a batch stored again added rows");
    }
}
BENCHMARK(BM_FleetIngestAgainstCopy)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
