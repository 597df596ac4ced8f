#pragma once

#include "tools/loghost/FleetStore.h"
#include "tools/loghost/LogHost.h"
#include "tools/loghost/RecordSpool.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace moorline {

// Takes the records the log host receives and stores them in batches, on one thread for each
// store given (each store its own database connection, so batches are stored side by side).
//
// A record once offered is never dropped while the process runs. When the store is unavailable
// and the writer has a spool, the batch is written to the spool instead; later batches go
// there too until the next attempt (after waits that grow from firstRetry to lastRetry), and
// the spool's segments are stored once the store takes records again (also those a previous
// run left). Without a spool, or while the spool refuses, the batch is offered again after
// those waits until it is stored. A record is acknowledged (see LogHost) once it is stored or
// spooled. The availability is reported once when the store goes and once when it is back.
//
// What the writer holds is bounded: once it holds holdLimitBytes, offer() returns false
// and the log host stops reading (the monitors keep their records); the room callback runs
// when the held records have fallen to half the limit. A record that is not a record (see
// FleetRecord) is refused with a diagnostic and does not hold up the others.
class FleetWriter {
public:
    struct Options {
        std::size_t holdLimitBytes = 8 * 1024 * 1024;
        std::size_t batchRecords = 1000;
        std::chrono::milliseconds firstRetry{100};
        std::chrono::milliseconds lastRetry{5000};
    };
    struct Statistics {
        std::uint64_t received = 0;
        std::uint64_t stored = 0;     // new rows
        std::uint64_t duplicates = 0; // records the store already had
        std::uint64_t refused = 0;
        std::uint64_t spooled = 0;  // records written to the spool
        std::uint64_t replayed = 0; // spooled records since stored
        std::size_t heldRecords = 0;
        std::size_t heldBytes = 0;
        std::size_t peakHeldBytes = 0;
    };
    using Diagnostics = std::function<void(const std::string& text)>;
    using RoomCallback = std::function<void()>;
    using Acknowledge = std::function<void(std::vector<LogHostAcknowledgement>)>;

    // room and acknowledge are called on a writer thread; spool may be none.
    FleetWriter(std::vector<FleetStore*> stores, Options options, Diagnostics diagnostics,
                RoomCallback room, Acknowledge acknowledge = {}, RecordSpool* spool = nullptr);
    ~FleetWriter();
    FleetWriter(const FleetWriter&) = delete;
    FleetWriter& operator=(const FleetWriter&) = delete;

    // Takes a record; false when the writer now holds its limit or more.
    bool offer(LogHostRecord record);
    // Takes no more records and stores what it holds; while the store is unavailable it tries
    // until the deadline. The number of records that could not be stored.
    std::size_t finish(std::chrono::steady_clock::time_point deadline);
    Statistics statistics() const;
    // The store is known to be away (it could not be reached at start): said once, and
    // records go to the spool until the next attempt.
    void storeUnavailable(const std::string& error);

    // What a held record counts against the limit.
    static std::size_t heldSize(const LogHostRecord& record);

private:
    void work(FleetStore& store);
    // Stores one batch; the number of its records given up at the deadline.
    std::size_t settle(FleetStore& store, std::deque<LogHostRecord> batch);
    // Stores one segment of the spool, if one waits.
    void replay(FleetStore& store);
    // Writes records [from, end) of the batch (rows in the batch's order) to the spool and
    // acknowledges them; false when the spool refused them.
    bool spoolRest(const std::deque<LogHostRecord>& batch, const std::vector<FleetRecord>& rows,
                   const std::vector<std::size_t>& origins, const std::vector<std::size_t>& sizes,
                   std::size_t from);
    void acknowledgeRows(const std::deque<LogHostRecord>& batch,
                         const std::vector<FleetRecord>& rows,
                         const std::vector<std::size_t>& origins, std::size_t from, std::size_t end,
                         const std::vector<FleetStore::Refusal>& refused = {});
    // Whether the store may be tried now (it is not known to be away, or the wait is over).
    bool attemptDue() const; // under mutex_
    void reportAvailability(bool available, const std::string& error);
    void release(std::size_t records, std::size_t bytes);
    void reportRefusal(const LogHostRecord& record, const std::string& reason);
    // Waits before the next attempt; false once finishing has passed its deadline.
    bool waitToRetry(std::chrono::milliseconds delay);

    const Options options_;
    Diagnostics diagnostics_;
    RoomCallback room_;
    Acknowledge acknowledge_;
    RecordSpool* const spool_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<LogHostRecord> queue_;
    Statistics statistics_;
    bool full_ = false;
    bool finishing_ = false;
    std::chrono::steady_clock::time_point deadline_;
    std::size_t lost_ = 0;
    bool unavailable_ = false;
    // While unavailable: the next attempt, and the wait before the one after.
    std::chrono::steady_clock::time_point nextAttempt_;
    std::chrono::milliseconds delay_;
    std::string lastSpoolError_;
    std::vector<std::thread> threads_; // last: they start once everything above exists
};

} // namespace moorline
