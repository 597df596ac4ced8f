#pragma once

#include "tools/loghost/FleetStore.h"
#include "tools/loghost/LogHost.h"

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
// A record once offered is never dropped while the process runs: when the store is unavailable
// the batch is offered again, after waits that grow from firstRetry to lastRetry, until it is
// stored. What the writer holds is bounded: once it holds holdLimitBytes, offer() returns false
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
        std::size_t heldRecords = 0;
        std::size_t heldBytes = 0;
        std::size_t peakHeldBytes = 0;
    };
    using Diagnostics = std::function<void(const std::string& text)>;
    using RoomCallback = std::function<void()>;

    // room is called on a writer thread.
    FleetWriter(std::vector<FleetStore*> stores, Options options, Diagnostics diagnostics,
                RoomCallback room);
    ~FleetWriter();
    FleetWriter(const FleetWriter&) = delete;
    FleetWriter& operator=(const FleetWriter&) = delete;

    // Takes a record; false when the writer now holds its limit or more.
    bool offer(LogHostRecord record);
    // Takes no more records and stores what it holds; while the store is unavailable it tries
    // until the deadline. The number of records that could not be stored.
    std::size_t finish(std::chrono::steady_clock::time_point deadline);
    Statistics statistics() const;

    // What a held record counts against the limit.
    static std::size_t heldSize(const LogHostRecord& record);

private:
    void work(FleetStore& store);
    // Stores one batch; the number of its records given up at the deadline.
    std::size_t settle(FleetStore& store, std::deque<LogHostRecord> batch);
    void reportAvailability(bool available, const std::string& error);
    void release(std::size_t records, std::size_t bytes);
    void reportRefusal(const LogHostRecord& record, const std::string& reason);
    // Waits before the next attempt; false once finishing has passed its deadline.
    bool waitToRetry(std::chrono::milliseconds delay);

    const Options options_;
    Diagnostics diagnostics_;
    RoomCallback room_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<LogHostRecord> queue_;
    Statistics statistics_;
    bool full_ = false;
    bool finishing_ = false;
    std::chrono::steady_clock::time_point deadline_;
    std::size_t lost_ = 0;
    bool unavailable_ = false;
    std::vector<std::thread> threads_; // last: they start once everything above exists
};

} // namespace moorline
