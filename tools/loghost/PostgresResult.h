#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct pg_result;

namespace moorline {

// The result of one statement.
class PostgresResult {
public:
    bool ok() const; // the statement succeeded
    // The five-character SQLSTATE of a failure ("" when there is none, e.g. a lost connection).
    std::string sqlState() const;
    std::string message() const;
    int rows() const;
    int columns() const;
    // The text of a field; none for NULL or outside the result.
    std::optional<std::string> value(int row, int column) const;
    // Rows a command changed ("INSERT 0 5" gives 5).
    std::size_t affected() const;

    // A message of libpq's as one line: a line of its own ("ERROR: ..." then "DETAIL: ...",
    // one failed address after another) follows after "; ", an indented hint after a space.
    // The host's diagnostics are lines, and the journal keeps each line as an entry of its own.
    static std::string oneLine(std::string_view text);

private:
    friend class PostgresConnection;
    PostgresResult(pg_result* result, std::string connectionError);
    std::unique_ptr<pg_result, void (*)(pg_result*)> result_;
    std::string connectionError_;
};

} // namespace moorline
