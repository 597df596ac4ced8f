#include "tools/loghost/PostgresResult.h"

#include <libpq-fe.h>

#include <cstdlib>

namespace moorline {

namespace {

std::string withoutTrailingNewline(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

} // namespace

PostgresResult::PostgresResult(pg_result* result, std::string connectionError)
    : result_(result, [](pg_result* r) { PQclear(r); }),
      connectionError_(std::move(connectionError)) {}

bool PostgresResult::ok() const {
    if (!result_)
        return false;
    const auto status = PQresultStatus(result_.get());
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

std::string PostgresResult::sqlState() const {
    if (!result_)
        return {};
    const char* state = PQresultErrorField(result_.get(), PG_DIAG_SQLSTATE);
    return state ? state : "";
}

std::string PostgresResult::message() const {
    if (!result_)
        return withoutTrailingNewline(connectionError_);
    const std::string text = PQresultErrorMessage(result_.get());
    return withoutTrailingNewline(text.empty() ? connectionError_ : text);
}

int PostgresResult::rows() const {
    return result_ ? PQntuples(result_.get()) : 0;
}

int PostgresResult::columns() const {
    return result_ ? PQnfields(result_.get()) : 0;
}

std::optional<std::string> PostgresResult::value(int row, int column) const {
    if (!result_ || row < 0 || column < 0 || row >= PQntuples(result_.get()) ||
        column >= PQnfields(result_.get()) || PQgetisnull(result_.get(), row, column))
        return std::nullopt;
    return std::string(PQgetvalue(result_.get(), row, column),
                       static_cast<std::size_t>(PQgetlength(result_.get(), row, column)));
}

std::size_t PostgresResult::affected() const {
    if (!result_)
        return 0;
    return std::strtoull(PQcmdTuples(result_.get()), nullptr, 10);
}

} // namespace moorline
