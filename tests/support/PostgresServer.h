#pragma once

#include "tests/support/TempDir.h"

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace moorline::test {

// A throw-away PostgreSQL server: a cluster made by initdb in a temporary directory, reached
// only through a Unix socket in that directory (no TCP port, so servers of tests running in
// parallel never meet), stopped and removed at destruction. PostgreSQL refuses to run as root;
// as root the server runs as the user "nobody".
class PostgresServer {
public:
    struct Options {
        // fsync and full-page writes as a production server has them (benchmarks); tests
        // run without them, as nothing here must survive a machine crash.
        bool durable = false;
    };

    explicit PostgresServer(Options options);
    PostgresServer() : PostgresServer(Options{}) {}
    ~PostgresServer();
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    // Creates the cluster on first use and starts the server; false with the reason.
    bool start(std::string* error = nullptr);
    // "fast" finishes the server's transactions' way out cleanly; "immediate" ends it as a
    // crash would (the next start recovers from the write-ahead log).
    bool stop(const std::string& mode = "fast", std::string* error = nullptr);
    // The server's main process (its children serve the connections); -1 when not running.
    pid_t serverPid() const;
    // The libpq connection string of a database on this server (the superuser "moorline").
    std::string conninfo(const std::string& database = "postgres") const;
    // Runs SQL with psql; its output (unaligned, tuples only), or none on failure.
    std::optional<std::string> psql(const std::string& sql,
                                    const std::string& database = "postgres",
                                    std::string* error = nullptr) const;

private:
    bool run(const std::string& tool, const std::vector<std::string>& arguments,
             std::string* output, std::string* error) const;

    Options options_;
    TempDir directory_;
    std::string binaries_;
    bool ownedByServer_ = true;
    bool created_ = false;
    bool running_ = false;
};

} // namespace moorline::test
