// moorline-loghost: a log host for monitors that upload their event records. Stores each record
// in a PostgreSQL database, or prints it as one JSON line (or appends it to a file), and sends
// command lines to the monitors.

#include "common/ProgramCommandLine.h"
#include "tools/loghost/FleetWriter.h"
#include "tools/loghost/LogHost.h"
#include "tools/loghost/PostgresConnection.h"
#include "tools/loghost/PostgresFleetStore.h"
#include "tools/loghost/RecordSpool.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

constexpr const char* kUsage =
    "usage: moorline-loghost [--listen ADDRESS:PORT] [--database CONNINFO] [--output FILE]\n"
    "                        [--send LINE]... [--ready-file FILE] [--hold-limit BYTES]\n"
    "                        [--max-connections N] [--state-directory DIR]\n"
    "                        [--spool-limit BYTES] [--max-connections-per-address N]\n"
    "                        [--first-frame-timeout SECONDS] [--idle-timeout SECONDS]\n"
    "  --listen           address and port to listen on (default 127.0.0.1:9999; port 0 picks\n"
    "                     one)\n"
    "  --database         store the records in PostgreSQL (a libpq connection string or URI;\n"
    "                     the password belongs in ~/.pgpass or PGPASSFILE, not here)\n"
    "  --output           append the records to FILE as JSON lines (\"-\": standard output);\n"
    "                     without --database they go to standard output by default\n"
    "  --send             a command line (e.g. IsAutoSwitchEnabled=false) sent to every monitor\n"
    "                     when it connects; lines typed on standard input go to every connected\n"
    "                     monitor\n"
    "  --ready-file       write the port to FILE once listening\n"
    "  --hold-limit       bytes of received records held in memory for the database before the\n"
    "                     host stops reading from the monitors (default 8388608)\n"
    "  --max-connections  monitors served at once; more wait to be accepted (default 4096)\n"
    "  --max-connections-per-address\n"
    "                     connections from one address at once (default 256)\n"
    "  --first-frame-timeout\n"
    "                     close a connection that sends no whole frame this long after\n"
    "                     connecting (default 10)\n"
    "  --idle-timeout     close a connection that sends no whole frame this long after its\n"
    "                     last (default 600)\n"
    "  --state-directory  with --database: keep the records the database cannot take now in a\n"
    "                     spool in DIR (default $STATE_DIRECTORY when set), acknowledge them\n"
    "                     and store them once it is back, also after a restart\n"
    "  --spool-limit      bytes the spool may take on disk (default 1073741824)\n";

// Each monitor's socket keeps this little: what the kernel has acknowledged but the host has
// not yet stored is lost if the host dies.
constexpr std::size_t kReceiveBufferBytes = 32 * 1024;
// Batches are stored over this many connections side by side: the host prepares and the
// database stores at the same time, and the database works on two cores.
constexpr int kDatabaseConnections = 2;
// How long a stop may spend storing what the host still holds.
constexpr auto kStoreOnStop = std::chrono::seconds(10);
constexpr std::size_t kSpoolLimitBytes = 1024ull * 1024 * 1024;
// A week: the timeouts stay far from overflowing the clock's arithmetic.
constexpr std::size_t kLongestTimeout = 7 * 24 * 3600;

// "host:port", "[v6]:port"; false when malformed.
bool parseListen(const std::string& text, moorline::LogHost::Options& options) {
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon + 1 == text.size())
        return false;
    std::string host = text.substr(0, colon);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    char* end = nullptr;
    const unsigned long port = std::strtoul(text.c_str() + colon + 1, &end, 10);
    if (*end != '\0' || port > 65535 || host.empty())
        return false;
    options.address = host;
    options.port = static_cast<std::uint16_t>(port);
    return true;
}

// A positive number; false when the text is not one.
bool parseCount(const std::string& text, std::size_t& value) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    char* end = nullptr;
    const unsigned long long number = std::strtoull(text.c_str(), &end, 10);
    if (*end != '\0' || number == 0)
        return false;
    value = static_cast<std::size_t>(number);
    return true;
}

// Every connection takes a file descriptor; the usual soft limit of 1024 would refuse monitors
// long before the connection limit.
void raiseDescriptorLimit(std::size_t connections) {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return;
    const rlim_t wanted = std::min<rlim_t>(limit.rlim_max, connections + 64);
    if (limit.rlim_cur < wanted) {
        limit.rlim_cur = wanted;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

} // namespace

int main(int argc, char** argv) {
    moorline::LogHost::Options options;
    options.receiveBufferBytes = kReceiveBufferBytes;
    moorline::FleetWriter::Options writerOptions;
    std::string output;
    std::string readyFile;
    std::string database;
    std::string stateDirectory;
    if (const char* fromSystemd = std::getenv("STATE_DIRECTORY"))
        stateDirectory = fromSystemd; // systemd's StateDirectory=, the first when it names several
    stateDirectory = stateDirectory.substr(0, stateDirectory.find(':'));
    std::size_t spoolLimit = kSpoolLimitBytes;
    const std::vector<std::string> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (arg == "--version") {
            moorline::ProgramCommandLine("moorline-loghost", kUsage).printVersion(std::cout);
            return 0;
        } else if (arg == "--listen" && hasValue) {
            if (!parseListen(args[++i], options)) {
                std::cerr << "moorline-loghost: bad --listen value " << args[i] << "\n";
                return 2;
            }
        } else if (arg == "--output" && hasValue) {
            output = args[++i];
        } else if (arg == "--database" && hasValue) {
            database = args[++i];
        } else if (arg == "--send" && hasValue) {
            options.initialCommands.push_back(args[++i]);
        } else if (arg == "--ready-file" && hasValue) {
            readyFile = args[++i];
        } else if (arg == "--hold-limit" && hasValue) {
            if (!parseCount(args[++i], writerOptions.holdLimitBytes)) {
                std::cerr << "moorline-loghost: bad --hold-limit value " << args[i] << "\n";
                return 2;
            }
        } else if ((arg == "--first-frame-timeout" || arg == "--idle-timeout") && hasValue) {
            std::size_t seconds = 0;
            if (!parseCount(args[++i], seconds) || seconds > kLongestTimeout) {
                std::cerr << "moorline-loghost: bad " << arg << " value " << args[i] << "\n";
                return 2;
            }
            (arg == "--idle-timeout" ? options.idleTimeout : options.firstFrameTimeout) =
                std::chrono::seconds(seconds);
        } else if (arg == "--max-connections-per-address" && hasValue) {
            if (!parseCount(args[++i], options.maxConnectionsPerAddress)) {
                std::cerr << "moorline-loghost: bad --max-connections-per-address value " << args[i]
                          << "\n";
                return 2;
            }
        } else if (arg == "--state-directory" && hasValue) {
            stateDirectory = args[++i];
        } else if (arg == "--spool-limit" && hasValue) {
            if (!parseCount(args[++i], spoolLimit)) {
                std::cerr << "moorline-loghost: bad --spool-limit value " << args[i] << "\n";
                return 2;
            }
        } else if (arg == "--max-connections" && hasValue) {
            if (!parseCount(args[++i], options.maxConnections)) {
                std::cerr << "moorline-loghost: bad --max-connections value " << args[i] << "\n";
                return 2;
            }
        } else {
            std::cerr << "moorline-loghost: unknown or incomplete option " << arg << "\n" << kUsage;
            return 2;
        }
    }
    if (!database.empty() && moorline::PostgresConnection::namesPassword(database)) {
        std::cerr << "moorline-loghost: --database must not carry a password: every local user "
                     "can read a command line. Put it in ~/.pgpass or the file PGPASSFILE "
                     "names.\n";
        return 2;
    }

    // Lines go to the file, to standard output ("-", or by default without a database), or
    // nowhere.
    std::ofstream file;
    if (!output.empty() && output != "-") {
        file.open(output, std::ios::app);
        if (!file) {
            std::cerr << "moorline-loghost: cannot open " << output << "\n";
            return 1;
        }
    }
    std::ostream* lines = nullptr;
    if (file.is_open())
        lines = &file;
    else if (output == "-" || database.empty())
        lines = &std::cout;

    // Diagnostics come from the network thread and the database writer.
    std::mutex diagnosticsMutex;
    const auto diagnostics = [&diagnosticsMutex](const std::string& text) {
        std::lock_guard lock(diagnosticsMutex);
        std::cerr << "moorline-loghost: " << text << std::endl;
    };

    // A server that cannot be reached now is waited for; a database it serves that cannot
    // hold the records ends the host at once.
    std::vector<std::unique_ptr<moorline::PostgresFleetStore>> stores;
    std::string unreachable;
    for (int i = 0; !database.empty() && i < kDatabaseConnections; ++i) {
        std::string error;
        bool reached = false;
        stores.push_back(moorline::PostgresFleetStore::open(database, &error, &reached));
        if (!stores.back()) {
            std::cerr << "moorline-loghost: database: " << error << "\n";
            return 1;
        }
        if (!reached)
            unreachable = error;
    }
    std::unique_ptr<moorline::RecordSpool> spool;
    if (!database.empty() && !stateDirectory.empty()) {
        std::string error;
        spool = moorline::RecordSpool::open(stateDirectory + "/spool", spoolLimit, &error);
        if (!spool) {
            std::cerr << "moorline-loghost: " << error << "\n";
            return 1;
        }
    }
    moorline::FleetWriter* writing = nullptr; // the writer below, which goes before the host
    moorline::LogHost* serving = nullptr;     // the host, for the acknowledgements of lines
    moorline::LogHost host(
        options,
        [&](moorline::LogHostRecord&& record) {
            std::optional<std::string> recordId;
            if (lines)
                *lines << moorline::LogHost::recordLine(record.payload, record.computerName,
                                                        record.peerAddress + ":" +
                                                            std::to_string(record.peerPort),
                                                        &recordId)
                       << std::endl; // flushed: the record is out of the host before its ack
            if (writing)
                return writing->offer(std::move(record));
            if (recordId && lines && *lines)
                serving->acknowledge({{record.connection, std::move(*recordId)}});
            return true;
        },
        diagnostics);
    serving = &host;
    std::unique_ptr<moorline::FleetWriter> writer;
    if (!stores.empty()) {
        std::vector<moorline::FleetStore*> connections;
        for (const auto& store : stores)
            connections.push_back(store.get());
        writer = std::make_unique<moorline::FleetWriter>(
            connections, writerOptions, diagnostics, [&host] { host.resumeReading(); },
            [&host](std::vector<moorline::LogHostAcknowledgement> acknowledgements) {
                host.acknowledge(std::move(acknowledgements));
            },
            spool.get());
        writing = writer.get();
        if (!unreachable.empty())
            writer->storeUnavailable(unreachable);
    }

    raiseDescriptorLimit(options.maxConnections);
    std::string error;
    if (!host.listen(&error)) {
        std::cerr << "moorline-loghost: " << error << "\n";
        return 1;
    }
    std::cerr << "moorline-loghost: listening on " << options.address << ":" << host.port()
              << std::endl;
    if (!readyFile.empty()) {
        // Written to a side file and renamed, so a reader never sees a partial number.
        const std::string temporary = readyFile + ".tmp";
        std::ofstream(temporary) << host.port() << "\n";
        if (std::rename(temporary.c_str(), readyFile.c_str()) != 0) {
            std::cerr << "moorline-loghost: cannot write " << readyFile << "\n";
            return 1;
        }
    }
    host.run();

    if (writer) {
        const std::size_t lost = writer->finish(std::chrono::steady_clock::now() + kStoreOnStop);
        const auto figures = writer->statistics();
        diagnostics("stored " + std::to_string(figures.stored) + " new record(s), " +
                    std::to_string(figures.duplicates) + " already stored, " +
                    std::to_string(figures.refused) + " refused" +
                    (spool ? ", " + std::to_string(spool->bytes()) + " byte(s) in the spool"
                           : std::string()));
        if (lost > 0) {
            diagnostics(std::to_string(lost) +
                        " record(s) received could not be stored before stopping; they are lost");
            return 1;
        }
    }
    return 0;
}
