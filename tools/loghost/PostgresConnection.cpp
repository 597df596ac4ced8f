#include "tools/loghost/PostgresConnection.h"

#include <libpq-fe.h>

namespace moorline {

namespace {

std::vector<const char*> pointersTo(const std::vector<std::optional<std::string>>& parameters) {
    std::vector<const char*> values;
    values.reserve(parameters.size());
    for (const auto& parameter : parameters)
        values.push_back(parameter ? parameter->c_str() : nullptr);
    return values;
}

} // namespace

std::unique_ptr<PostgresConnection> PostgresConnection::open(const std::string& conninfo,
                                                             std::string* error) {
    // Later entries win: the connection string overrides the defaults before it, and the
    // encoding after it is what the records are written in. Over TCP a database that has
    // gone silent (a cut network) is given up within about a minute instead of the system's
    // two hours, so the host notices it is unavailable.
    const char* keywords[] = {"connect_timeout",
                              "application_name",
                              "keepalives_idle",
                              "keepalives_interval",
                              "keepalives_count",
                              "tcp_user_timeout",
                              "dbname",
                              "client_encoding",
                              nullptr};
    const char* values[] = {"10",    "moorline-loghost", "30",   "10",   "3",
                            "60000", conninfo.c_str(),   "UTF8", nullptr};
    pg_conn* connection = PQconnectdbParams(keywords, values, 1);
    if (!connection) {
        if (error)
            *error = "out of memory";
        return nullptr;
    }
    if (PQstatus(connection) != CONNECTION_OK) {
        if (error)
            *error = PostgresResult::oneLine(PQerrorMessage(connection));
        PQfinish(connection);
        return nullptr;
    }
    PQsetNoticeProcessor(
        connection, [](void*, const char*) {}, nullptr);
    return std::unique_ptr<PostgresConnection>(new PostgresConnection(connection));
}

bool PostgresConnection::namesPassword(const std::string& conninfo) {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(conninfo.c_str(), &error);
    if (error)
        PQfreemem(error);
    if (!options)
        return false;
    bool named = false;
    for (const PQconninfoOption* option = options; option->keyword; ++option) {
        if (std::string_view(option->keyword) == "password" && option->val && *option->val)
            named = true;
    }
    PQconninfoFree(options);
    return named;
}

PostgresConnection::PostgresConnection(pg_conn* connection)
    : connection_(connection, [](pg_conn* c) { PQfinish(c); }) {}

PostgresResult PostgresConnection::wrap(pg_result* result) const {
    // The connection's message only after the call: it tells why a call returned nothing.
    return PostgresResult(result, errorMessage());
}

PostgresResult PostgresConnection::exec(const std::string& sql) {
    return wrap(PQexec(connection_.get(), sql.c_str()));
}

PostgresResult PostgresConnection::exec(const std::string& sql,
                                        const std::vector<std::optional<std::string>>& parameters) {
    const auto values = pointersTo(parameters);
    return wrap(PQexecParams(connection_.get(), sql.c_str(), static_cast<int>(values.size()),
                             nullptr, values.data(), nullptr, nullptr, 0));
}

bool PostgresConnection::prepare(const std::string& name, const std::string& sql,
                                 std::string* error) {
    const PostgresResult result =
        wrap(PQprepare(connection_.get(), name.c_str(), sql.c_str(), 0, nullptr));
    if (!result.ok() && error)
        *error = result.message();
    return result.ok();
}

PostgresResult
PostgresConnection::execPrepared(const std::string& name,
                                 const std::vector<std::optional<std::string>>& parameters) {
    const auto values = pointersTo(parameters);
    return wrap(PQexecPrepared(connection_.get(), name.c_str(), static_cast<int>(values.size()),
                               values.data(), nullptr, nullptr, 0));
}

PostgresResult PostgresConnection::copyIn(const std::string& sql, std::string_view rows) {
    pg_conn* connection = connection_.get();
    PostgresResult started = wrap(PQexec(connection, sql.c_str()));
    if (!started.result_ || PQresultStatus(started.result_.get()) != PGRES_COPY_IN)
        return started;
    const bool sent = PQputCopyData(connection, rows.data(), static_cast<int>(rows.size())) == 1;
    PQputCopyEnd(connection, sent ? nullptr : "the rows could not be sent");
    // The outcome, then the end of the results.
    PostgresResult outcome = wrap(PQgetResult(connection));
    while (pg_result* more = PQgetResult(connection))
        PQclear(more);
    return outcome;
}

bool PostgresConnection::broken() const {
    return PQstatus(connection_.get()) == CONNECTION_BAD;
}

std::string PostgresConnection::errorMessage() const {
    return PQerrorMessage(connection_.get());
}

} // namespace moorline
