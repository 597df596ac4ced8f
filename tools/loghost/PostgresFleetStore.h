#pragma once

#include "tools/loghost/FleetStore.h"

#include <memory>
#include <string>

namespace moorline {

class PostgresConnection;

// The fleet log store in PostgreSQL: each batch is one transaction that copies it (COPY)
// straight into "moorline_records"; a batch that holds a record stored already (its key is
// unique) is copied into a temporary staging table instead and moved from there with one
// INSERT that skips the keys already stored.
//
// A lost connection is opened again on the next batch (and the schema checked again). A batch
// that fails on the value of a row (SQLSTATE classes 22 and 54) is split in halves until the
// row is found, which is refused; every other failure leaves the batch to be offered again.
class PostgresFleetStore : public FleetStore {
public:
    // Connects and brings the schema up to date; none (with the reason) when the database
    // cannot be used (its encoding, a newer schema, no right to create the tables). A server
    // that cannot be reached is not that: the store is returned all the same, with the
    // reason in error and *reached false, and connects at its first batch.
    static std::unique_ptr<PostgresFleetStore> open(const std::string& conninfo, std::string* error,
                                                    bool* reached = nullptr);
    ~PostgresFleetStore() override;

    Result store(std::span<const FleetRecord> records) override;

    // The records as rows of COPY's text format: the columns of "moorline_records" after
    // "id".
    static std::string copyRows(std::span<const FleetRecord> records);

private:
    explicit PostgresFleetStore(std::string conninfo);
    // False with the reason when it fails; *reached says whether the server answered.
    bool connect(std::string* error, bool* reached = nullptr);
    // Stores records [begin, end) into result; false when the database is unavailable.
    bool insertRange(std::span<const FleetRecord> records, std::size_t begin, std::size_t end,
                     Result& result);

    std::string conninfo_;
    std::unique_ptr<PostgresConnection> connection_;
    // Whether the next batch is copied straight into the records (none of the last was
    // stored already).
    bool copyDirectly_ = true;
};

} // namespace moorline
