#pragma once

#include <string>

namespace moorline {

class PostgresConnection;

// The tables of the fleet log store: "moorline_records" and "moorline_schema_version", which
// records the migrations applied. The schema is created on first use and later versions are
// reached by applying the missing migrations in order.
class FleetSchema {
public:
    static constexpr int kVersion = 1;

    // Brings the database to kVersion in one transaction, under an advisory lock so that log
    // hosts starting together do not race. Refuses a database that is not UTF-8 or whose
    // schema is newer than this program knows. False with the reason in error.
    static bool migrate(PostgresConnection& connection, std::string* error);
};

} // namespace moorline
