/*
 * Wraps one libpq result so that callers need neither libpq calls nor null checks. A statement can
 * end without any result: the object then counts as failed, holds no rows and reports the
 * connection's error text instead. Error text from both sources goes through oneLine() before it
 * is returned.
 */
#include "tools/loghost/PostgresResult.h"

#include <libpq-fe.h>

#include <cstdlib>

namespace moorline {

PostgresResult::PostgresResult(pg_result* result, std::string connectionError)
    : result_(result, [](pg_result* r) { PQclear(r); }),
      connectionError_(std::move(connectionError)) {}

bool PostgresResult::ok() const {
    if (!result_)
        return false;
    const auto status = PQresultStatus(result_.get());
    // A query that finds no rows is still PGRES_TUPLES_OK. A COPY still waiting for its rows
    // (PGRES_COPY_IN) is not a success.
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
        return oneLine(connectionError_);
    const std::string text = PQresultErrorMessage(result_.get());
    return oneLine(text.empty() ? connectionError_ : text);
}

int PostgresResult::rows() const {
    return result_ ? PQntuples(result_.get()) : 0;
}

int PostgresResult::columns() const {
    return result_ ? PQnfields(result_.get()) : 0;
}

std::optional<std::string> PostgresResult::value(int row, int column) const {
    // PQgetvalue returns an empty string for NULL as well, so PQgetisnull has to tell the two
    // apart.
    if (!result_ || row < 0 || column < 0 || row >= PQntuples(result_.get()) ||
        column >= PQnfields(result_.get()) || PQgetisnull(result_.get(), row, column))
        return std::nullopt;
    return std::string(PQgetvalue(result_.get(), row, column),
                       static_cast<std::size_t>(PQgetlength(result_.get(), row, column)));
}

std::string PostgresResult::oneLine(std::string_view text) {
    constexpr std::string_view kBlank = " \t\r\n";
    std::string line;
    line.reserve(text.size());
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view part = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        const bool indented = !part.empty() && (part.front() == ' ' || part.front() == '\t');
        const auto first = part.find_first_not_of(kBlank);
        if (first == std::string_view::npos)
            continue;
        part = part.substr(first, part.find_last_not_of(kBlank) - first + 1);
        // "ERROR: a\nDETAIL: b\n  hint\n" becomes "ERROR: a; DETAIL: b hint". The first part gets
        // no separator, and blank lines were skipped above.
        if (!line.empty())
            line += indented ? " " : "; ";
        line += part;
    }
    return line;
}

std::size_t PostgresResult::affected() const {
    if (!result_)
        return 0;
    // PQcmdTuples gives an empty string for commands without a count, such as BEGIN, which
    // strtoull turns into 0.
    return std::strtoull(PQcmdTuples(result_.get()), nullptr, 10);
}

} // namespace moorline
