/*
 * Brings the fleet database's schema up to the version this program knows, inside one transaction.
 * After checking the encoding, migrate() takes a lock, reads the highest version recorded in a
 * table, and runs each missing migration followed by a row that records it. Each failure goes
 * through fail(), which rolls back, so the database ends up either fully migrated or as it was
 * before.
 */
#include "tools/loghost/FleetSchema.h"

#include "tools/loghost/PostgresConnection.h"

#include <array>

namespace moorline {

namespace {

// "moorline" in ASCII: the advisory lock that serialises migrations.
constexpr const char* kMigrationLock = "SELECT pg_advisory_xact_lock(7885080467264761445)";

// Migration N brings version N-1 to N. Never edit one that has shipped: add the next.
constexpr std::array<const char*, 1> kMigrations = {
    // 1: the records.
    R"sql(
CREATE TABLE moorline_records (
    id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    record_key bytea UNIQUE,
    received_at timestamptz NOT NULL,
    sender_address inet,
    sender_name text NOT NULL,
    type text,
    time_stamp timestamp,
    unique_dock_name text,
    computer_name text,
    user_name text,
    record jsonb NOT NULL
);
CREATE INDEX moorline_records_computer_time ON moorline_records (computer_name, time_stamp);
CREATE INDEX moorline_records_type_time ON moorline_records (type, time_stamp);
COMMENT ON COLUMN moorline_records.record_key IS
    'SHA-256 of the sender name and the record without Time_Stamp, User_Name and Computer_Name; NULL for records without Record_ID';
COMMENT ON COLUMN moorline_records.time_stamp IS
    'Time_Stamp of the record: when the monitor sent it, in the monitor''s local time';
)sql",
};
// Adding a migration without raising kVersion, or the reverse, stops the build; the loop in
// migrate() relies on the two being equal.
static_assert(kMigrations.size() == FleetSchema::kVersion);

// Ends the transaction and with it the advisory lock, so the connection is not left in an aborted
// transaction. Before BEGIN the rollback does no harm: PostgreSQL only warns. Its result is
// ignored, since the first reason is the one worth reporting. Returns false so that callers can
// return it directly.
bool fail(PostgresConnection& connection, const std::string& reason, std::string* error) {
    connection.exec("ROLLBACK");
    if (error)
        *error = reason;
    return false;
}

} // namespace

bool FleetSchema::migrate(PostgresConnection& connection, std::string* error) {
    const auto encoding = connection.exec("SHOW server_encoding");
    if (!encoding.ok())
        return fail(connection, encoding.message(), error);
    // A result without a value also differs from "UTF8" and is reported as "?".
    if (encoding.value(0, 0) != "UTF8")
        return fail(connection,
                    "the database's encoding is " + encoding.value(0, 0).value_or("?") +
                        "; the records need UTF8 (CREATE DATABASE ... ENCODING 'UTF8')",
                    error);

    // The lock belongs to the transaction, so BEGIN has to come first, and COMMIT or ROLLBACK
    // releases it. A second host starting at the same time waits here until the first has
    // finished, and then reads the version that one left.
    for (const char* statement : {"BEGIN", kMigrationLock}) {
        const auto result = connection.exec(statement);
        if (!result.ok())
            return fail(connection, result.message(), error);
    }
    // A database already at this version needs no right to create anything: the host may run
    // as a role that can only insert records.
    const auto exists =
        connection.exec("SELECT to_regclass('moorline_schema_version') IS NOT NULL");
    if (!exists.ok())
        return fail(connection, exists.message(), error);
    // to_regclass() gives NULL for an unknown table instead of an error, which would abort the
    // transaction. "t" is PostgreSQL's text form of true.
    if (exists.value(0, 0) != "t") {
        const auto created =
            connection.exec("CREATE TABLE moorline_schema_version (version integer PRIMARY KEY, "
                            "applied_at timestamptz NOT NULL DEFAULT now())");
        if (!created.ok())
            return fail(connection, created.message(), error);
    }
    const auto current =
        connection.exec("SELECT coalesce(max(version), 0) FROM moorline_schema_version");
    if (!current.ok())
        return fail(connection, current.message(), error);
    // A new, empty version table gives 0, so all migrations run.
    const int version = std::stoi(current.value(0, 0).value_or("0"));
    // Tables made by a newer program may differ from what this one expects, so it stops before
    // changing anything.
    if (version > kVersion)
        return fail(connection,
                    "the database has schema version " + std::to_string(version) +
                        "; this moorline-loghost knows versions up to " + std::to_string(kVersion),
                    error);
    // Version 0 with kVersion 1 runs once, with the migration at index 0; at version 1 the loop
    // does nothing and only the COMMIT remains.
    for (int next = version + 1; next <= kVersion; ++next) {
        // Sent without parameters, because a migration holds several statements and PostgreSQL
        // accepts only one in a query with parameters.
        auto result = connection.exec(kMigrations[static_cast<std::size_t>(next - 1)]);
        if (result.ok())
            result = connection.exec("INSERT INTO moorline_schema_version (version) VALUES ($1)",
                                     {std::to_string(next)});
        if (!result.ok())
            return fail(connection,
                        "migration to schema version " + std::to_string(next) +
                            " failed: " + result.message(),
                        error);
    }
    // Other connections see none of the changes until this succeeds, so its failure means the
    // migration failed.
    const auto commit = connection.exec("COMMIT");
    if (!commit.ok())
        return fail(connection, commit.message(), error);
    return true;
}

} // namespace moorline
