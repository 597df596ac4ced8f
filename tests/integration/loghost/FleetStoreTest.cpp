// moorline-loghost --database against a real PostgreSQL server started for each test.
#include "common/Json.h"
#include "tests/support/PostgresServer.h"
#include "tests/support/RunProgram.h"
#include "tests/unit/upload/AcknowledgedMonitor.h"
#include "tests/unit/upload/FrameClient.h"
#include "tests/unit/upload/UploadRig.h"
#include "tools/loghost/PostgresConnection.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <numeric>
#include <set>
#include <sstream>

namespace moorline {
namespace {

using test::FrameClient;
using test::LogHostProcess;
using test::TempDir;
using test::UploadRig;
using test::waitUntil;

const std::string kLogHost = std::string(MOORLINE_BIN_DIR) + "/moorline-loghost";

class FleetStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(server.start(&error)) << error;
    }

    bool startHost(LogHostProcess& host, const TempDir& directory,
                   std::vector<std::string> arguments = {}) {
        arguments.insert(arguments.begin(), {"--database", server.conninfo()});
        return host.start(directory.path(), 0, arguments);
    }

    // The rows of a query, NULL as "NULL".
    std::vector<std::vector<std::string>> query(const std::string& sql) {
        std::string error;
        auto connection = PostgresConnection::open(server.conninfo(), &error);
        EXPECT_TRUE(connection) << error;
        if (!connection)
            return {};
        const auto result = connection->exec(sql);
        EXPECT_TRUE(result.ok()) << result.message();
        std::vector<std::vector<std::string>> rows;
        for (int row = 0; row < result.rows(); ++row) {
            rows.emplace_back();
            for (int column = 0; column < result.columns(); ++column)
                rows.back().push_back(result.value(row, column).value_or("NULL"));
        }
        return rows;
    }
    long count(const std::string& where = "true") {
        const auto rows = query("SELECT count(*) FROM moorline_records WHERE " + where);
        return rows.empty() ? -1 : std::stol(rows[0][0]);
    }

    test::PostgresServer server;
    TempDir directory;
};

// The SQL blocks of docs/fleet.md, in order.
std::vector<std::string> documentedQueries() {
    std::ifstream in(std::string(MOORLINE_SOURCE_DIR) + "/docs/fleet.md");
    std::vector<std::string> queries;
    std::string line, sql;
    bool inside = false;
    while (std::getline(in, line)) {
        if (line == "```sql") {
            inside = true;
            sql.clear();
        } else if (inside && line == "```") {
            inside = false;
            queries.push_back(sql);
        } else if (inside) {
            sql += line + "\n";
        }
    }
    return queries;
}

TEST_F(FleetStoreTest, ASimulatedDockingArrivesWithItsFields) {
    LogHostProcess host;
    ASSERT_TRUE(startHost(host, directory));
    const auto sim = test::runProgram(
        std::string(MOORLINE_BIN_DIR) + "/moorline-sim",
        {"--root", directory / "sim", "--log-host", "127.0.0.1:" + std::to_string(host.port())});
    ASSERT_EQ(sim.exitStatus, 0) << sim.error;
    // Every record the monitor sent is stored, each once.
    std::set<std::string> sent;
    ASSERT_TRUE(waitUntil([&] {
        sent.clear();
        for (const auto& line : host.records())
            sent.insert(line["record"].value("Record_ID", ""));
        return !sent.empty() && count() == static_cast<long>(sent.size());
    }));
    host.stop();

    const auto rows = query(
        "SELECT type, record->>'Record_ID', sender_name, host(sender_address), computer_name, "
        "record->>'Computer_Name', user_name, record->>'User_Name', unique_dock_name, "
        "record->>'Unique_Dock_Name', to_char(time_stamp, 'YYYY/MM/DD-HH24:MI:SS.MS'), "
        "record->>'Time_Stamp', length(record_key), "
        "received_at BETWEEN now() - interval '10 minutes' AND now() "
        "FROM moorline_records ORDER BY id");
    std::set<std::string> types, stored;
    for (const auto& row : rows) {
        ASSERT_EQ(row.size(), 14u);
        types.insert(row[0]);
        stored.insert(row[1]);
        EXPECT_EQ(row[2], "moorline-sim");
        EXPECT_EQ(row[3], "127.0.0.1");
        EXPECT_EQ(row[4], row[5]);
        EXPECT_EQ(row[4], "moorline-sim");
        EXPECT_EQ(row[6], row[7]);
        EXPECT_EQ(row[6], "simuser");
        EXPECT_EQ(row[8], row[9]);
        EXPECT_EQ(row[8].rfind("HV3100A-", 0), 0u) << row[8];
        EXPECT_EQ(row[10], row[11]);
        EXPECT_EQ(row[12], "32");
        EXPECT_EQ(row[13], "t");
    }
    EXPECT_EQ(stored, sent);
    for (const char* type :
         {"OS", "Dock MAC address (original)", "Dock MAC address (cloned)", "Storage", "Monitor"})
        EXPECT_TRUE(types.contains(type)) << type;
    EXPECT_EQ(query("SELECT max(version) FROM moorline_schema_version"),
              (std::vector<std::vector<std::string>>{{"1"}}));

    // The ready queries of the fleet documentation answer for this docking.
    const auto queries = documentedQueries();
    ASSERT_EQ(queries.size(), 6u);
    for (const auto& sql : queries)
        EXPECT_FALSE(query(sql).empty()) << sql;
    const auto dockings = query(queries[0]);
    ASSERT_EQ(dockings.size(), 1u);
    EXPECT_EQ(dockings[0][0], "moorline-sim");
    EXPECT_EQ(dockings[0][2], "1");
    const auto cloned = query(queries[4]);
    ASSERT_EQ(cloned.size(), 1u);
    EXPECT_EQ(cloned[0][2], "A4-83-E7-11-22-33"); // the simulated Wi-Fi's address
}

Json deviceRecord(const std::string& recordID, const std::string& sentAt,
                  const std::string& user = "alice") {
    Json record = {{"Computer_Name", "desk"},
                   {"User_Name", user},
                   {"Unique_Dock_Name", "HV3100A-00E04C680001"},
                   {"Connected", "1"},
                   {"Type", "Device (non-storage)"},
                   {"Description", "Receiver \"Unifying\" \\ \u00e9\u2713"},
                   {"Time_Stamp", sentAt}};
    if (!recordID.empty())
        record["Record_ID"] = recordID;
    return record;
}

TEST_F(FleetStoreTest, ARecordSentAgainIsStoredOnceWhicheverHostReceivesIt) {
    LogHostProcess first, second;
    ASSERT_TRUE(startHost(first, directory));
    TempDir otherDirectory;
    ASSERT_TRUE(startHost(second, otherDirectory));
    const struct {
        LogHostProcess* host;
        const char* computer;
        Json record;
    } sends[] = {
        {&first, "desk", deviceRecord("7@2024/05/01-09:00:00.000", "2024/05/01-09:00:01.000")},
        // Sent again after a reconnection: new send time, another user logged in meanwhile.
        {&first, "desk",
         deviceRecord("7@2024/05/01-09:00:00.000", "2024/05/01-09:05:00.000", "bob")},
        // ... and through the other log host.
        {&second, "desk", deviceRecord("7@2024/05/01-09:00:00.000", "2024/05/01-09:06:00.000")},
        // The same device plugged in again: an equal event, but another record.
        {&first, "desk", deviceRecord("9@2024/05/01-11:00:00.000", "2024/05/01-11:00:01.000")},
        // Another laptop whose record happens to carry the same identity.
        {&second, "laptop", deviceRecord("7@2024/05/01-09:00:00.000", "2024/05/01-09:00:01.000")},
        // A sender without record identities: a copy cannot be told from a new event; both
        // are kept.
        {&first, "old", deviceRecord("", "2024/05/01-09:00:01.000")},
        {&second, "old", deviceRecord("", "2024/05/01-09:00:01.000")},
    };
    for (const auto& send : sends) {
        FrameClient client(send.host->port());
        ASSERT_TRUE(client.sendFrame(send.computer, 2) && client.sendFrame(send.record.dump(), 1));
    }
    ASSERT_TRUE(waitUntil([&] { return first.records().size() + second.records().size() == 7; }));
    first.stop(); // a stop stores what the host holds before it ends
    second.stop();

    // Whichever copy came first is the one kept.
    const std::string description = "Receiver \"Unifying\" \\ \u00e9\u2713";
    EXPECT_EQ(query("SELECT sender_name, record->>'Record_ID', record->>'Description' "
                    "FROM moorline_records ORDER BY sender_name, record->>'Record_ID', id"),
              (std::vector<std::vector<std::string>>{
                  {"desk", "7@2024/05/01-09:00:00.000", description},
                  {"desk", "9@2024/05/01-11:00:00.000", description},
                  {"laptop", "7@2024/05/01-09:00:00.000", description},
                  {"old", "NULL", description},
                  {"old", "NULL", description},
              }));
}

TEST_F(FleetStoreTest, MalformedRecordsAreRefusedAndTheHostGoesOn) {
    LogHostProcess host;
    ASSERT_TRUE(startHost(host, directory));
    const std::string good =
        deviceRecord("1@2024/05/01-09:00:00.000", "2024/05/01-09:00:01.000").dump();
    const std::string bad[] = {
        "not json",
        R"(["Type","OS"])",
        R"({"Type":{"nested":"x"}})",
        R"({"VID":1234})",
        R"({"Type":"O\u0000S","Record_ID":"2@x"})",
        "{\"Type\":\"\xC3\x28\"}",
        std::string(30000, '[') + std::string(30000, ']'),
        R"({"Time_Stamp":"2023/02/29-25:61:61.000","Record_ID":"3@x"})", // stored, without a time
    };
    FrameClient monitor(host.port());
    ASSERT_TRUE(monitor.sendFrame("desk", 2));
    ASSERT_TRUE(monitor.sendFrame(good, 1));
    for (const auto& payload : bad)
        ASSERT_TRUE(monitor.sendFrame(payload, 1));
    // A stream that breaks the framing is closed; other monitors go on.
    FrameClient broken(host.port());
    std::string corrupted = FrameClient::frame(good, 1);
    corrupted[3] ^= 1;
    ASSERT_TRUE(broken.send(corrupted));
    EXPECT_TRUE(broken.closedByHost());
    FrameClient later(host.port());
    ASSERT_TRUE(later.sendFrame("laptop", 2) && later.sendFrame(good, 1)) << host.stop();
    ASSERT_TRUE(monitor.sendFrame(
        deviceRecord("4@2024/05/01-09:00:00.000", "2024/05/01-09:00:02.000").dump(), 1));

    ASSERT_TRUE(waitUntil([&] { return count() == 4; })) << count() << "\n" << host.stop();
    const std::string diagnostics = host.stop();
    EXPECT_EQ(query("SELECT sender_name, record->>'Record_ID', time_stamp FROM moorline_records "
                    "ORDER BY sender_name, record->>'Record_ID'"),
              (std::vector<std::vector<std::string>>{
                  {"desk", "1@2024/05/01-09:00:00.000", "2024-05-01 09:00:01"},
                  {"desk", "3@x", "NULL"},
                  {"desk", "4@2024/05/01-09:00:00.000", "2024-05-01 09:00:02"},
                  {"laptop", "1@2024/05/01-09:00:00.000", "2024-05-01 09:00:01"},
              }));
    std::size_t refusals = 0;
    for (auto at = diagnostics.find("refused a record"); at != std::string::npos;
         at = diagnostics.find("refused a record", at + 1))
        ++refusals;
    EXPECT_EQ(refusals, std::size(bad) - 1) << diagnostics;
    EXPECT_NE(diagnostics.find("bad frame"), std::string::npos) << diagnostics;
    EXPECT_NE(diagnostics.find("stored 4 new record(s), 0 already stored, 7 refused"),
              std::string::npos)
        << diagnostics;
}

std::vector<std::int64_t> range(std::int64_t first, std::int64_t last) {
    std::vector<std::int64_t> values(static_cast<std::size_t>(last - first + 1));
    std::iota(values.begin(), values.end(), first);
    return values;
}

TEST_F(FleetStoreTest, ADatabaseRestartWhileMonitorsUploadLosesAndDuplicatesNothing) {
    LogHostProcess host;
    // A small hold, so that the outage soon makes the host stop reading.
    ASSERT_TRUE(startHost(host, directory, {"--hold-limit", "8192"}));
    // Real upload clients with their event log files; each numbers its records apart, as
    // computers of different names would be apart.
    constexpr int kMonitors = 3;
    std::vector<std::unique_ptr<UploadRig>> monitors;
    std::set<std::string> expected;
    const auto write = [&](int monitor, std::int64_t first, std::int64_t last) {
        const std::int64_t base = monitor * 100000;
        monitors[monitor]->writeRecords(range(base + first, base + last), 200);
        for (auto pk = base + first; pk <= base + last; ++pk)
            expected.insert("record-" + std::to_string(pk));
    };
    for (int m = 0; m < kMonitors; ++m) {
        monitors.push_back(std::make_unique<UploadRig>());
        monitors[m]->setHost("127.0.0.1", host.port());
        monitors[m]->dock();
        write(m, 1, 100);
    }
    // Passes of the monitors' ticks until the condition holds; each pass's work on the
    // socket thread is done before the next, as a tick a second apart would find it.
    const auto passUntil = [&](const std::function<bool()>& condition, int passes) {
        for (int i = 0; i < passes; ++i) {
            for (auto& monitor : monitors)
                monitor->pass();
            for (auto& monitor : monitors)
                monitor->manager->waitForSocketQueue();
            if (waitUntil(condition, std::chrono::milliseconds(50)))
                return true;
        }
        return false;
    };
    const auto left = [&] {
        std::size_t records = 0;
        for (auto& monitor : monitors)
            records += monitor->records().size();
        return records;
    };
    ASSERT_TRUE(passUntil([&] { return count() >= 50; }, 200)) << count() << "\n" << host.stop();

    std::string error;
    ASSERT_TRUE(server.stop("immediate", &error)) << error;
    for (int m = 0; m < kMonitors; ++m)
        write(m, 101, 700);
    passUntil([] { return false; }, 10);
    // The monitors reconnect meanwhile and send again what the host has not acknowledged.
    for (auto& monitor : monitors)
        monitor->dock(false);
    passUntil([] { return false; }, 2);
    for (auto& monitor : monitors)
        monitor->dock();
    passUntil([] { return false; }, 10);
    // The host holds little and reads no more: the monitors keep the rest in their logs.
    EXPECT_GT(left(), kMonitors * 600 / 2);

    ASSERT_TRUE(server.start(&error)) << error;
    ASSERT_TRUE(passUntil([&] { return left() == 0 && count() == long(expected.size()); }, 1200))
        << left() << " left, " << count() << " stored\n"
        << host.stop();
    host.stop();

    std::set<std::string> stored;
    for (const auto& row : query("SELECT record->>'Distinct_ID' FROM moorline_records"))
        stored.insert(row[0]);
    EXPECT_EQ(count(), long(expected.size())); // no duplicates
    EXPECT_EQ(stored, expected);               // nothing lost
    RecordProperty("frames_received", std::to_string(host.records().size()));
}

TEST_F(FleetStoreTest, TheHostStartsOnlyWithADatabaseItCanUse) {
    std::string error;
    ASSERT_TRUE(server.psql("CREATE DATABASE latin TEMPLATE template0 ENCODING 'LATIN1'",
                            "postgres", &error))
        << error;
    ASSERT_TRUE(server.psql("CREATE DATABASE newer", "postgres", &error)) << error;
    ASSERT_TRUE(server.psql("CREATE TABLE moorline_schema_version (version integer PRIMARY KEY); "
                            "INSERT INTO moorline_schema_version VALUES (99)",
                            "newer", &error))
        << error;
    const struct {
        std::string conninfo;
        int status;
        std::string message;
    } cases[] = {
        {server.conninfo("latin"), 1, "the records need UTF8"},
        {server.conninfo("newer"), 1, "schema version 99"},
        {server.conninfo() + " password=secret", 2, "must not carry a password"},
        {"postgresql://moorline:secret@localhost/postgres", 2, "must not carry a password"},
    };
    for (const auto& c : cases) {
        const auto result =
            test::runProgram(kLogHost, {"--listen", "127.0.0.1:0", "--database", c.conninfo});
        EXPECT_EQ(result.exitStatus, c.status) << c.conninfo << ": " << result.error;
        EXPECT_NE(result.error.find(c.message), std::string::npos) << result.error;
        EXPECT_EQ(result.error.find("secret"), std::string::npos) << result.error;
    }

    // A server that does not answer (or not for this database) is waited for: the host serves.
    LogHostProcess waiting;
    TempDir waitingDirectory;
    ASSERT_TRUE(
        waiting.start(waitingDirectory.path(), 0, {"--database", server.conninfo("absent")}));
    FrameClient early(waiting.port());
    EXPECT_TRUE(early.sendFrame("desk", 2));
    EXPECT_NE(waiting.stop().find("database unavailable"), std::string::npos);
    // Each diagnostic is one line, also from libpq's messages of several (a refused connection
    // adds an indented hint): the journal makes every line an entry of its own.
    LogHostProcess refused;
    TempDir refusedDirectory;
    ASSERT_TRUE(refused.start(refusedDirectory.path(), 0, {"--database", "host=127.0.0.1 port=1"}));
    const std::string said = refused.stop();
    EXPECT_NE(said.find("database unavailable (connection to server at"), std::string::npos)
        << said;
    EXPECT_NE(said.find("Connection refused Is the server running"), std::string::npos) << said;
    std::istringstream lines(said);
    for (std::string line; std::getline(lines, line);)
        EXPECT_TRUE(line.starts_with("moorline-loghost: ")) << line;

    // The first start creates the schema; later ones (several hosts at once) find it.
    LogHostProcess first, second;
    TempDir otherDirectory;
    ASSERT_TRUE(startHost(first, directory));
    ASSERT_TRUE(startHost(second, otherDirectory));
    EXPECT_EQ(query("SELECT version FROM moorline_schema_version"),
              (std::vector<std::vector<std::string>>{{"1"}}));
    EXPECT_EQ(count(), 0);

    // Once the schema is there, a role that may only insert records is enough.
    ASSERT_TRUE(server.psql("CREATE ROLE writer LOGIN; "
                            "GRANT SELECT ON moorline_schema_version TO writer; "
                            "GRANT INSERT, SELECT (record_key) ON moorline_records TO writer",
                            "postgres", &error))
        << error;
    LogHostProcess limited;
    TempDir limitedDirectory;
    ASSERT_TRUE(limited.start(limitedDirectory.path(), 0,
                              {"--database", server.conninfo() + " user=writer"}));
    FrameClient monitor(limited.port());
    ASSERT_TRUE(monitor.sendFrame("desk", 2) &&
                monitor.sendFrame(R"({"Type":"OS","Record_ID":"0@x"})", 1));
    EXPECT_TRUE(waitUntil([&] { return count() == 1; })) << limited.stop();
}

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t found = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++found;
    return found;
}

// Monitors that remove a record only once it is acknowledged lose nothing and store nothing
// twice whatever happens to the host or its database meanwhile; a host whose database is away
// still takes their records (into its spool) and acknowledges them.
TEST_F(FleetStoreTest, NothingAcknowledgedIsLostWhenTheHostOrItsDatabaseGoes) {
    enum class Event { HostStopped, HostKilled, DatabaseRestarted, HostKilledMidStream };
    const struct {
        Event event;
        const char* name;
    } cases[] = {
        {Event::HostStopped, "stopped"},
        {Event::HostKilled, "killed"},
        {Event::DatabaseRestarted, "restarted"},
        {Event::HostKilledMidStream, "midstream"},
    };
    constexpr int kRecords = 2000;
    const auto stored = [&](const std::string& name) {
        return query("SELECT count(*), count(DISTINCT record->>'Distinct_ID') FROM "
                     "moorline_records WHERE sender_name = '" +
                     name + "'");
    };
    const std::vector<std::vector<std::string>> all = {
        {std::to_string(kRecords), std::to_string(kRecords)}};
    std::string error;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir state;
        const std::vector<std::string> spool = {"--state-directory", state.path()};
        test::AcknowledgedMonitor monitor(c.name);
        LogHostProcess host;
        std::string diagnostics;
        if (c.event == Event::HostStopped || c.event == Event::HostKilled) {
            // The host starts while its database is down and takes every record all the same.
            ASSERT_TRUE(server.stop("immediate", &error)) << error;
            ASSERT_TRUE(startHost(host, directory, spool));
            monitor.add(1, kRecords);
            ASSERT_TRUE(monitor.connect(host.port()));
            EXPECT_TRUE(monitor.awaitAcknowledgements(std::chrono::seconds(20)))
                << monitor.waiting() << " not acknowledged\n"
                << host.stop();
            EXPECT_TRUE(monitor.announced());
            diagnostics = c.event == Event::HostStopped ? host.stop() : host.kill();
            EXPECT_EQ(occurrences(diagnostics, "database unavailable"), 1u) << diagnostics;
            EXPECT_EQ(diagnostics.find("lost"), std::string::npos) << diagnostics;
            ASSERT_TRUE(server.start(&error)) << error;
            ASSERT_TRUE(startHost(host, directory, spool)); // stores what its spool holds
        } else if (c.event == Event::DatabaseRestarted) {
            ASSERT_TRUE(startHost(host, directory, spool));
            monitor.add(1, kRecords / 2);
            ASSERT_TRUE(monitor.connect(host.port()));
            ASSERT_TRUE(monitor.awaitAcknowledgements(std::chrono::seconds(20)));
            ASSERT_TRUE(server.stop("immediate", &error)) << error;
            monitor.add(kRecords / 2 + 1, kRecords);
            ASSERT_TRUE(monitor.connect(host.port()));
            EXPECT_TRUE(monitor.awaitAcknowledgements(std::chrono::seconds(20)))
                << monitor.waiting() << " not acknowledged\n"
                << host.stop();
            ASSERT_TRUE(server.start(&error)) << error;
        } else {
            ASSERT_TRUE(startHost(host, directory, spool));
            monitor.add(1, kRecords);
            ASSERT_TRUE(monitor.connect(host.port()));
            ASSERT_TRUE(waitUntil([&] {
                monitor.awaitAcknowledgements(std::chrono::milliseconds(1));
                return monitor.waiting() < kRecords;
            }));
            host.kill();
            ASSERT_TRUE(startHost(host, directory, spool));
            ASSERT_TRUE(monitor.connect(host.port())); // sends again what was not acknowledged
            EXPECT_TRUE(monitor.awaitAcknowledgements(std::chrono::seconds(20)))
                << monitor.waiting() << " not acknowledged\n"
                << host.stop();
        }
        EXPECT_TRUE(waitUntil([&] { return stored(c.name) == all; }, std::chrono::seconds(30)))
            << stored(c.name)[0][0] << " stored\n"
            << host.stop();
        diagnostics += host.stop();
        if (c.event == Event::DatabaseRestarted) {
            EXPECT_EQ(occurrences(diagnostics, "database unavailable"), 1u) << diagnostics;
            EXPECT_EQ(occurrences(diagnostics, "database available again"), 1u) << diagnostics;
        }
        EXPECT_EQ(monitor.waiting(), 0u);
        EXPECT_TRUE(std::filesystem::is_empty(state / "spool")) << c.name;
    }
}

} // namespace
} // namespace moorline
