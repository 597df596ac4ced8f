#pragma once

#include "tools/loghost/PostgresResult.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct pg_conn;

namespace moorline {

// One connection to a PostgreSQL server through libpq. Parameters travel as text, apart from
// the statement, so no value can change what a statement does. Server notices are not printed.
class PostgresConnection {
public:
    // Opens a connection from a connection string or URI; none (with libpq's reason in error)
    // when it cannot. Settings the string leaves out default to a 10-second connect timeout,
    // keepalives and a TCP user timeout that give up a silent server within about a minute,
    // and the application name "moorline-loghost"; the encoding is always UTF-8.
    static std::unique_ptr<PostgresConnection> open(const std::string& conninfo,
                                                    std::string* error);
    // Whether the connection string names a password: it would be visible to every local
    // user in the process list.
    static bool namesPassword(const std::string& conninfo);

    PostgresResult exec(const std::string& sql);
    PostgresResult exec(const std::string& sql,
                        const std::vector<std::optional<std::string>>& parameters);
    bool prepare(const std::string& name, const std::string& sql, std::string* error);
    PostgresResult execPrepared(const std::string& name,
                                const std::vector<std::optional<std::string>>& parameters);
    // Runs a "COPY ... FROM STDIN" statement with the rows in COPY's text format.
    PostgresResult copyIn(const std::string& sql, std::string_view rows);
    // The connection is lost; a new one is needed.
    bool broken() const;
    std::string errorMessage() const;

private:
    explicit PostgresConnection(pg_conn* connection);
    PostgresResult wrap(pg_result* result) const;
    std::unique_ptr<pg_conn, void (*)(pg_conn*)> connection_;
};

} // namespace moorline
