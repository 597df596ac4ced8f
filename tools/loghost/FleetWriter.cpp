/*
 * Moves received records from one shared queue into the database, with a worker thread for each
 * store. offer() fills the queue, work() takes batches from it, and settle() keeps at a batch
 * until its records are stored, spooled, refused or given up. When the queue is empty, work() has
 * replay() store what the spool holds. mutex_ guards the queue, the counters and the availability
 * state shared by the workers, and it is released around store calls and callbacks. One condition
 * variable, wake_, serves new records, retry waits and finishing, so each waiter checks its own
 * condition again after waking.
 */
#include "tools/loghost/FleetWriter.h"

#include "common/Utf8Text.h"

#include <algorithm>

namespace moorline {

namespace {

// Refusals reported one by one before only every kRefusalSample-th is: a sender that sends
// nothing but garbage must not flood the log.
constexpr std::uint64_t kRefusalsReported = 10;
constexpr std::uint64_t kRefusalSample = 1000;
// What a record costs beside its texts (the record object, its place in the queue).
constexpr std::size_t kRecordOverhead = 128;

} // namespace

FleetWriter::FleetWriter(std::vector<FleetStore*> stores, Options options, Diagnostics diagnostics,
                         RoomCallback room, Acknowledge acknowledge, RecordSpool* spool)
    : options_(options), diagnostics_(std::move(diagnostics)), room_(std::move(room)),
      acknowledge_(std::move(acknowledge)), spool_(spool), delay_(options.firstRetry) {
    // Each store is used by its own thread only. The writer keeps bare pointers, so the stores
    // must outlive it.
    for (FleetStore* store : stores)
        threads_.emplace_back([this, store] { work(*store); });
}

FleetWriter::~FleetWriter() {
    finish(std::chrono::steady_clock::now());
}

// The same record must give the same size in offer() and in settle(): one adds it to heldBytes,
// the other has it subtracted, and an unsigned count would wrap below zero. A payload of 500 bytes
// with a name of 8 and an address of 12 counts 648.
std::size_t FleetWriter::heldSize(const LogHostRecord& record) {
    return record.payload.size() + record.computerName.size() + record.peerAddress.size() +
           kRecordOverhead;
}

// False does not mean the record was turned down: one that reaches the limit is still queued, and
// so are those offered after it. Only once finishing has begun is a record not taken, and then it
// counts as lost.
bool FleetWriter::offer(LogHostRecord record) {
    const std::size_t size = heldSize(record);
    std::lock_guard lock(mutex_);
    if (finishing_) {
        ++lost_;
        return false;
    }
    queue_.push_back(std::move(record));
    ++statistics_.received;
    ++statistics_.heldRecords;
    statistics_.heldBytes += size;
    statistics_.peakHeldBytes = std::max(statistics_.peakHeldBytes, statistics_.heldBytes);
    wake_.notify_one();
    // Stays set until release() sees half the limit, so offer() keeps returning false in between
    // even when heldBytes is below the limit again.
    if (statistics_.heldBytes >= options_.holdLimitBytes)
        full_ = true;
    return !full_;
}

// Can be called again, as the destructor does: the first deadline stands, threads already joined
// are skipped, and the count is returned anew.
std::size_t FleetWriter::finish(std::chrono::steady_clock::time_point deadline) {
    {
        std::lock_guard lock(mutex_);
        if (!finishing_)
            deadline_ = deadline;
        finishing_ = true;
        wake_.notify_all();
    }
    // Joined without the lock, since the workers need mutex_ to empty the queue and end.
    for (auto& thread : threads_) {
        if (thread.joinable())
            thread.join();
    }
    std::lock_guard lock(mutex_);
    return lost_;
}

FleetWriter::Statistics FleetWriter::statistics() const {
    std::lock_guard lock(mutex_);
    return statistics_;
}

void FleetWriter::storeUnavailable(const std::string& error) {
    reportAvailability(false, error);
}

bool FleetWriter::attemptDue() const {
    return !unavailable_ || std::chrono::steady_clock::now() >= nextAttempt_;
}

void FleetWriter::work(FleetStore& store) {
    std::unique_lock lock(mutex_);
    for (;;) {
        // Received records go first; the spool's turn comes only when none is queued.
        if (queue_.empty()) {
            if (finishing_)
                return; // what the spool holds waits for the next start
            if (spool_ && spool_->hasWaiting()) {
                if (attemptDue()) {
                    lock.unlock();
                    replay(store);
                    lock.lock();
                } else {
                    wake_.wait_until(lock, nextAttempt_);
                }
                continue;
            }
            wake_.wait(lock);
            continue;
        }
        std::deque<LogHostRecord> batch;
        // batchRecords must be at least 1: with 0 the batch would stay empty and this loop would
        // spin without shortening the queue. Records moved out here still count as held until
        // settle() releases them.
        const std::size_t count = std::min(queue_.size(), options_.batchRecords);
        std::move(queue_.begin(), queue_.begin() + static_cast<long>(count),
                  std::back_inserter(batch));
        queue_.erase(queue_.begin(), queue_.begin() + static_cast<long>(count));
        lock.unlock();
        const std::size_t givenUp = settle(store, std::move(batch));
        lock.lock();
        if (givenUp > 0) {
            // Finishing and the store stayed away until the deadline: the rest is lost.
            lost_ += givenUp + queue_.size();
            // Emptied so that the other workers do not count these records a second time; each
            // adds only what is left of its own batch.
            queue_.clear();
            return;
        }
    }
}

// Acknowledges rows [from, end) except the refused ones. One pass over both lists is enough, which
// needs the refusals in ascending order of index. With from 3, a refusal of index 2 leaves out row
// 5.
void FleetWriter::acknowledgeRows(const std::deque<LogHostRecord>& batch,
                                  const std::vector<FleetRecord>& rows,
                                  const std::vector<std::size_t>& origins, std::size_t from,
                                  std::size_t end,
                                  const std::vector<FleetStore::Refusal>& refused) {
    if (!acknowledge_)
        return;
    std::vector<LogHostAcknowledgement> acknowledgements;
    auto refusal = refused.begin();
    for (std::size_t i = from; i < end; ++i) {
        // A row the store refused is not stored; indexes of refusals count from `from`.
        while (refusal != refused.end() && from + refusal->index < i)
            ++refusal;
        if (refusal != refused.end() && from + refusal->index == i)
            continue;
        const auto& record = batch[origins[i]];
        // LogHost numbers its connections from 1, so 0 means there is nobody to answer.
        if (record.connection == 0)
            continue;
        if (auto id = LogHost::acknowledgeable(rows[i].recordId))
            acknowledgements.push_back({record.connection, std::move(*id)});
    }
    if (!acknowledgements.empty())
        acknowledge_(std::move(acknowledgements));
}

bool FleetWriter::spoolRest(const std::deque<LogHostRecord>& batch,
                            const std::vector<FleetRecord>& rows,
                            const std::vector<std::size_t>& origins,
                            const std::vector<std::size_t>& sizes, std::size_t from) {
    std::vector<LogHostRecord> records;
    std::size_t bytes = 0;
    for (std::size_t i = from; i < rows.size(); ++i) {
        // Copied, not moved: if the spool refuses, settle() still needs the batch for its next
        // attempt.
        records.push_back(batch[origins[i]]);
        bytes += sizes[i];
    }
    std::string error;
    if (!spool_->append(records, &error)) {
        bool report;
        {
            std::lock_guard lock(mutex_);
            // The same error is reported once, not for each batch; a successful append clears it,
            // so a later failure is reported again.
            report = error != lastSpoolError_;
            lastSpoolError_ = error;
        }
        if (report)
            diagnostics_("spool: " + error + "; holding the records received instead");
        return false;
    }
    {
        std::lock_guard lock(mutex_);
        statistics_.spooled += records.size();
        lastSpoolError_.clear();
    }
    acknowledgeRows(batch, rows, origins, from, rows.size());
    release(records.size(), bytes);
    return true;
}

// Turns the batch into rows, then offers them until all are settled. Records that do not convert
// leave gaps, so origins[i] gives the place of row i in the batch and sizes[i] its held bytes: if
// record 1 of 3 is refused, origins is 0, 2.
std::size_t FleetWriter::settle(FleetStore& store, std::deque<LogHostRecord> batch) {
    std::vector<FleetRecord> rows;
    std::vector<std::size_t> sizes, origins;
    rows.reserve(batch.size());
    sizes.reserve(batch.size());
    origins.reserve(batch.size());
    std::size_t refusedBytes = 0, refusedCount = 0;
    for (std::size_t i = 0; i < batch.size(); ++i) {
        std::string reason;
        if (auto row = FleetRecord::fromReceived(batch[i], &reason)) {
            rows.push_back(std::move(*row));
            sizes.push_back(heldSize(batch[i]));
            origins.push_back(i);
        } else {
            reportRefusal(batch[i], reason);
            refusedBytes += heldSize(batch[i]);
            ++refusedCount;
        }
    }
    release(refusedCount, refusedBytes);

    std::size_t done = 0;
    // This batch's own wait, apart from the shared delay_ that spaces attempts while a spool takes
    // the records. With the default options it runs 100, 200, 400, 800, 1600, 3200 and then 5000
    // ms.
    auto delay = options_.firstRetry;
    while (done < rows.size()) {
        bool due;
        {
            std::lock_guard lock(mutex_);
            due = attemptDue();
        }
        // While the store is away, batches go to the spool until the next attempt.
        if (!due && spool_ && spoolRest(batch, rows, origins, sizes, done))
            return 0;
        // Offers only what is not settled yet, so settled and the refusal indexes count from done.
        // With done 4, a refusal of index 1 is row 5, and 3 settled records move done to 7.
        const auto result = store.store(std::span<const FleetRecord>(rows).subspan(done));
        for (const auto& refusal : result.refused) {
            const auto& row = rows[done + refusal.index];
            reportRefusal(
                LogHostRecord{row.record, row.senderName, row.senderAddress.value_or("?"), 0, {}},
                refusal.reason);
        }
        std::size_t bytes = 0;
        for (std::size_t i = done; i < done + result.settled; ++i)
            bytes += sizes[i];
        {
            std::lock_guard lock(mutex_);
            statistics_.stored += result.inserted;
            // Settled records that are neither new nor refused were there already: 100 settled, 90
            // inserted and 3 refused make 7 duplicates.
            statistics_.duplicates += result.settled - result.inserted - result.refused.size();
        }
        acknowledgeRows(batch, rows, origins, done, done + result.settled, result.refused);
        done += result.settled;
        release(result.settled, bytes);
        if (done == rows.size())
            break;
        // Comes before the spooling, because it sets nextAttempt_, which sends the following
        // batches straight to the spool.
        reportAvailability(false, result.error);
        if (spool_ && spoolRest(batch, rows, origins, sizes, done))
            return 0;
        if (!waitToRetry(delay))
            return rows.size() - done;
        delay = std::min(delay * 2, options_.lastRetry);
    }
    // A batch refused as a whole never reached the store and says nothing about its availability.
    if (!rows.empty())
        reportAvailability(true, {});
    return 0;
}

// Neither releases nor acknowledges anything: spoolRest() did both when it wrote the records.
void FleetWriter::replay(FleetStore& store) {
    std::string error;
    auto segment = spool_->take(&error);
    // Without an error there was simply nothing to take; another worker may have been quicker, as
    // the lock is not held between hasWaiting() and here.
    if (!segment) {
        if (!error.empty())
            diagnostics_("spool: " + error + "; left for the next start");
        return;
    }
    if (!segment->damage.empty())
        diagnostics_("spool: " + segment->damage);
    std::vector<FleetRecord> rows;
    rows.reserve(segment->records.size());
    for (const auto& record : segment->records) {
        std::string reason;
        if (auto row = FleetRecord::fromReceived(record, &reason))
            rows.push_back(std::move(*row));
        else
            reportRefusal(record, reason);
    }
    for (std::size_t done = 0; done < rows.size();) {
        const std::size_t count = std::min(rows.size() - done, options_.batchRecords);
        const auto result = store.store(std::span<const FleetRecord>(rows).subspan(done, count));
        for (const auto& refusal : result.refused) {
            const auto& row = rows[done + refusal.index];
            reportRefusal(
                LogHostRecord{row.record, row.senderName, row.senderAddress.value_or("?"), 0, {}},
                refusal.reason);
        }
        {
            std::lock_guard lock(mutex_);
            statistics_.stored += result.inserted;
            statistics_.duplicates += result.settled - result.inserted - result.refused.size();
            statistics_.replayed += result.settled - result.refused.size();
        }
        if (result.settled < count) {
            // Stored again from its start next time: the records already stored are found by
            // their keys.
            spool_->giveBack(segment->number);
            reportAvailability(false, result.error);
            return;
        }
        done += count;
    }
    // Only now is every row settled; removing the segment earlier could lose records if the
    // process ended in between.
    spool_->remove(segment->number);
    reportAvailability(true, {});
}

void FleetWriter::reportAvailability(bool available, const std::string& error) {
    {
        std::lock_guard lock(mutex_);
        if (!available) {
            // Each failed attempt puts the next one further off.
            delay_ = unavailable_ ? std::min(delay_ * 2, options_.lastRetry) : options_.firstRetry;
            nextAttempt_ = std::chrono::steady_clock::now() + delay_;
        }
        // The two flags are opposites, so unequal values mean nothing has changed and nothing is
        // reported. The next attempt has been put off above all the same.
        if (unavailable_ != available)
            return;
        unavailable_ = !available;
        if (available)
            wake_.notify_all(); // the spool's segments can be stored now
    }
    diagnostics_(available ? "database available again"
                           : "database unavailable (" + error + "); " +
                                 (spool_ ? "keeping the records received in the spool"
                                         : "holding the records received") +
                                 " and trying again");
}

// The deadline is looked at only here, after an attempt has failed, so even a deadline already
// past leaves a batch its first try.
bool FleetWriter::waitToRetry(std::chrono::milliseconds delay) {
    std::unique_lock lock(mutex_);
    const auto until = std::chrono::steady_clock::now() + delay;
    // Finishing wakes the wait, so that a stop does not sit out the longest delay.
    while (std::chrono::steady_clock::now() < until) {
        if (finishing_ && std::chrono::steady_clock::now() >= deadline_)
            return false;
        const auto limit = finishing_ ? std::min(until, deadline_) : until;
        wake_.wait_until(lock, limit);
    }
    return !(finishing_ && std::chrono::steady_clock::now() >= deadline_);
}

// Takes settled, spooled or refused records off the held counts. With the default limit of 8 MiB,
// offer() reports full at 8 and room_ runs at 4, so reading does not stop and start with each
// batch. Clearing full_ under the lock lets just one worker make that call.
void FleetWriter::release(std::size_t records, std::size_t bytes) {
    bool roomAgain = false;
    {
        std::lock_guard lock(mutex_);
        statistics_.heldRecords -= records;
        statistics_.heldBytes -= bytes;
        if (full_ && statistics_.heldBytes <= options_.holdLimitBytes / 2) {
            full_ = false;
            roomAgain = true;
        }
    }
    if (roomAgain && room_)
        room_();
}

void FleetWriter::reportRefusal(const LogHostRecord& record, const std::string& reason) {
    std::uint64_t count;
    {
        std::lock_guard lock(mutex_);
        count = ++statistics_.refused;
    }
    // Refusals 1 to 10 are reported, 11 to 999 only counted, then 1000, 2000 and so on are
    // reported with the total.
    if (count > kRefusalsReported && count % kRefusalSample != 0)
        return;
    // The name and the reason may carry bytes from the sender, so the name is quoted as JSON,
    // which escapes line breaks, and the reason passes through Utf8Text.
    std::string text = "refused a record from " + record.peerAddress + " (" +
                       LogHost::quoted(record.computerName) + "): " + Utf8Text::valid(reason);
    if (count > kRefusalsReported)
        text += " (" + std::to_string(count) + " refused so far)";
    diagnostics_(text);
}

} // namespace moorline
