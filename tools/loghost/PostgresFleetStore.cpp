#include "tools/loghost/PostgresFleetStore.h"

#include "tools/loghost/FleetSchema.h"
#include "tools/loghost/PostgresConnection.h"

#include <cstdio>
#include <ctime>
#include <span>

namespace moorline {

namespace {

// The columns a batch fills, in the order of its COPY rows.
#define MOORLINE_COLUMNS                                                                           \
    "record_key, received_at, sender_address, sender_name, type, time_stamp, unique_dock_name, "   \
    "computer_name, user_name, record"
// A batch goes in by COPY, PostgreSQL's fastest way in, straight into the records: the unique
// key makes the whole COPY fail when a record of it is stored already (one sent again), and
// such a batch is copied into a table of this connection's own instead and moved from there
// with one INSERT that skips the keys already stored (the table's rows go at the commit).
constexpr const char* kDirectCopy = "COPY moorline_records (" MOORLINE_COLUMNS ") FROM STDIN";
constexpr const char* kStaging =
    "CREATE TEMPORARY TABLE IF NOT EXISTS moorline_staging (record_key bytea, "
    "received_at timestamptz, sender_address inet, sender_name text, type text, "
    "time_stamp timestamp, unique_dock_name text, computer_name text, user_name text, "
    "record jsonb) ON COMMIT DELETE ROWS";
constexpr const char* kCopy = "COPY moorline_staging FROM STDIN";
constexpr const char* kInsertName = "moorline_insert_records";
constexpr const char* kInsert =
    "INSERT INTO moorline_records (" MOORLINE_COLUMNS ") SELECT " MOORLINE_COLUMNS
    " FROM moorline_staging ON CONFLICT (record_key) DO NOTHING";
#undef MOORLINE_COLUMNS
constexpr const char* kUniqueViolation = "23505";
// Two log hosts storing the same re-sent records at once can deadlock on the key index; the
// loser simply tries again.
constexpr int kConflictAttempts = 3;
constexpr const char* kStatementMissing = "26000";

// Appends a value in COPY's text format: backslash, tab, newline and carriage return escaped.
void addText(std::string& row, std::string_view text) {
    for (const char c : text) {
        switch (c) {
        case '\\':
            row += "\\\\";
            break;
        case '\t':
            row += "\\t";
            break;
        case '\n':
            row += "\\n";
            break;
        case '\r':
            row += "\\r";
            break;
        default:
            row += c;
        }
    }
}

void addOptional(std::string& row, const std::optional<std::string>& value) {
    if (value)
        addText(row, *value);
    else
        row += "\\N";
}

// bytea in its hex form, "\x..." (the backslash escaped for COPY).
void addBytes(std::string& row, const std::string& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    row += "\\\\x";
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        row += kDigits[byte >> 4];
        row += kDigits[byte & 15];
    }
}

void addTime(std::string& row, std::chrono::system_clock::time_point when) {
    const auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(when.time_since_epoch()).count();
    const std::time_t seconds = static_cast<std::time_t>(micros / 1000000);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%06lld+00",
                  parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour,
                  parts.tm_min, parts.tm_sec, static_cast<long long>(micros % 1000000));
    row += text;
}

} // namespace

std::string PostgresFleetStore::copyRows(std::span<const FleetRecord> records) {
    std::string rows;
    std::size_t size = 0;
    for (const auto& record : records)
        size += record.record.size() + 256;
    rows.reserve(size);
    for (const auto& record : records) {
        if (record.key)
            addBytes(rows, *record.key);
        else
            rows += "\\N";
        rows += '\t';
        addTime(rows, record.receivedAt);
        rows += '\t';
        addOptional(rows, record.senderAddress);
        rows += '\t';
        addText(rows, record.senderName);
        for (const auto* column : {&record.type, &record.timeStamp, &record.uniqueDockName,
                                   &record.computerName, &record.userName}) {
            rows += '\t';
            addOptional(rows, *column);
        }
        rows += '\t';
        addText(rows, record.record);
        rows += '\n';
    }
    return rows;
}

namespace {

// A failure caused by the values of some row rather than by the database's state.
bool isRowError(const std::string& state) {
    return state.starts_with("22") || state.starts_with("54");
}

bool isConflict(const std::string& state) {
    return state == "40P01" || state == "40001";
}

} // namespace

std::unique_ptr<PostgresFleetStore> PostgresFleetStore::open(const std::string& conninfo,
                                                             std::string* error, bool* reached) {
    std::unique_ptr<PostgresFleetStore> store(new PostgresFleetStore(conninfo));
    bool answered = false;
    const bool connected = store->connect(error, &answered);
    if (reached)
        *reached = connected;
    if (!connected && answered)
        return nullptr;
    return store;
}

PostgresFleetStore::PostgresFleetStore(std::string conninfo) : conninfo_(std::move(conninfo)) {}

PostgresFleetStore::~PostgresFleetStore() = default;

bool PostgresFleetStore::connect(std::string* error, bool* reached) {
    auto connection = PostgresConnection::open(conninfo_, error);
    if (reached)
        *reached = connection != nullptr;
    if (!connection || !FleetSchema::migrate(*connection, error))
        return false;
    if (const auto staging = connection->exec(kStaging); !staging.ok()) {
        if (error)
            *error = "cannot create the staging table: " + staging.message();
        return false;
    }
    if (!connection->prepare(kInsertName, kInsert, error))
        return false;
    connection_ = std::move(connection);
    return true;
}

FleetStore::Result PostgresFleetStore::store(std::span<const FleetRecord> records) {
    Result result;
    if (records.empty())
        return result;
    if (!connection_ && !connect(&result.error))
        return result;
    insertRange(records, 0, records.size(), result);
    return result;
}

bool PostgresFleetStore::insertRange(std::span<const FleetRecord> records, std::size_t begin,
                                     std::size_t end, Result& result) {
    const std::string rows = copyRows(records.subspan(begin, end - begin));
    for (int attempt = 1;; ++attempt) {
        const bool direct = copyDirectly_;
        auto outcome = connection_->exec("BEGIN");
        if (outcome.ok())
            outcome = connection_->copyIn(direct ? kDirectCopy : kCopy, rows);
        if (outcome.ok() && !direct)
            outcome = connection_->execPrepared(kInsertName, {});
        const std::size_t inserted = outcome.ok() ? outcome.affected() : 0;
        if (outcome.ok())
            outcome = connection_->exec("COMMIT");
        if (outcome.ok()) {
            result.inserted += inserted;
            result.settled = end;
            // Copied straight in again once a batch held nothing stored already.
            copyDirectly_ = inserted == end - begin;
            return true;
        }
        if (!connection_->broken())
            connection_->exec("ROLLBACK");
        const std::string state = outcome.sqlState();
        if (direct && state == kUniqueViolation) {
            copyDirectly_ = false; // records sent again: the next batches skip them
            continue;
        }
        if (isConflict(state) && attempt < kConflictAttempts)
            continue;
        if (isRowError(state)) {
            if (end - begin == 1) {
                result.refused.push_back({begin, outcome.message()});
                result.settled = end;
                return true;
            }
            const std::size_t middle = begin + (end - begin) / 2;
            return insertRange(records, begin, middle, result) &&
                   insertRange(records, middle, end, result);
        }
        result.error = outcome.message();
        // A lost connection, or one that lost the prepared statement (a pooler that hands out
        // server connections per transaction), is opened anew for the next attempt.
        if (connection_->broken() || state == kStatementMissing)
            connection_.reset();
        return false;
    }
}

} // namespace moorline
