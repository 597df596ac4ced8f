#include "tools/loghost/PostgresFleetStore.h"

#include "tools/loghost/FleetSchema.h"
#include "tools/loghost/PostgresArray.h"
#include "tools/loghost/PostgresConnection.h"

#include <array>
#include <cstdio>
#include <ctime>

namespace moorline {

namespace {

constexpr const char* kInsertName = "moorline_insert_records";
constexpr const char* kInsert =
    "INSERT INTO moorline_records (record_key, received_at, sender_address, sender_name, type, "
    "time_stamp, unique_dock_name, computer_name, user_name, record) "
    "SELECT * FROM unnest($1::bytea[], $2::timestamptz[], $3::inet[], $4::text[], $5::text[], "
    "$6::timestamp[], $7::text[], $8::text[], $9::text[], $10::jsonb[]) "
    "ON CONFLICT (record_key) DO NOTHING";
// Two log hosts storing the same re-sent records at once can deadlock on the key index; the
// loser simply tries again.
constexpr int kConflictAttempts = 3;
constexpr const char* kStatementMissing = "26000";

std::string hex(const std::string& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text = "\\x";
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        text += kDigits[byte >> 4];
        text += kDigits[byte & 15];
    }
    return text;
}

std::string utcText(std::chrono::system_clock::time_point when) {
    const auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(when.time_since_epoch()).count();
    const std::time_t seconds = static_cast<std::time_t>(micros / 1000000);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%06lld+00",
                  parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour,
                  parts.tm_min, parts.tm_sec, static_cast<long long>(micros % 1000000));
    return text;
}

void addOptional(PostgresArray& array, const std::optional<std::string>& value) {
    if (value)
        array.add(*value);
    else
        array.addNull();
}

// The statement's ten parameters: one array per column.
std::vector<std::optional<std::string>> columnsOf(std::span<const FleetRecord> records) {
    std::array<PostgresArray, 10> columns;
    for (const auto& record : records) {
        addOptional(columns[0], record.key ? std::optional(hex(*record.key)) : std::nullopt);
        columns[1].add(utcText(record.receivedAt));
        addOptional(columns[2], record.senderAddress);
        columns[3].add(record.senderName);
        addOptional(columns[4], record.type);
        addOptional(columns[5], record.timeStamp);
        addOptional(columns[6], record.uniqueDockName);
        addOptional(columns[7], record.computerName);
        addOptional(columns[8], record.userName);
        columns[9].add(record.record);
    }
    std::vector<std::optional<std::string>> parameters;
    for (auto& column : columns)
        parameters.emplace_back(column.take());
    return parameters;
}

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
    if (!connection || !FleetSchema::migrate(*connection, error) ||
        !connection->prepare(kInsertName, kInsert, error))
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
    const auto parameters = columnsOf(records.subspan(begin, end - begin));
    for (int attempt = 1;; ++attempt) {
        const auto outcome = connection_->execPrepared(kInsertName, parameters);
        if (outcome.ok()) {
            result.inserted += outcome.affected();
            result.settled = end;
            return true;
        }
        const std::string state = outcome.sqlState();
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
