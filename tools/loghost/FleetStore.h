#pragma once

#include "tools/loghost/FleetRecord.h"

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace moorline {

// Where the log host keeps records: a database that takes them in batches and stores a record
// that arrives again (same key) once.
class FleetStore {
public:
    struct Refusal {
        std::size_t index; // in the batch
        std::string reason;
    };
    struct Result {
        // The leading records of the batch that are done with: stored, already stored or
        // refused. Fewer than the batch when the store became unavailable; the rest must be
        // offered again.
        std::size_t settled = 0;
        std::size_t inserted = 0;     // new rows among the settled records
        std::vector<Refusal> refused; // settled records the store can never take
        std::string error;            // why the store is unavailable (when settled < batch)
    };

    virtual ~FleetStore() = default;
    // Stores the records, each batch in one transaction. Blocks while it works.
    virtual Result store(std::span<const FleetRecord> records) = 0;
};

} // namespace moorline
