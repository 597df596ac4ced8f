#pragma once

#include "tools/loghost/FleetStore.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace moorline::test {

// A store in memory that can be made unavailable and can refuse chosen records. Keyed records
// are stored once, as the database does.
class FakeFleetStore : public FleetStore {
public:
    Result store(std::span<const FleetRecord> records) override {
        std::lock_guard lock(mutex_);
        ++calls_;
        batchSizes_.push_back(records.size());
        if (!available_)
            return Result{0, 0, {}, "connection refused"};
        Result result;
        for (std::size_t i = 0; i < records.size(); ++i) {
            if (refuse_ && refuse_(records[i])) {
                result.refused.push_back({i, "invalid input syntax"});
            } else if (!records[i].key || keys_.insert(*records[i].key).second) {
                rows_.push_back(records[i].record);
                ++result.inserted;
            }
        }
        result.settled = records.size();
        changed_.notify_all();
        return result;
    }

    void setAvailable(bool available) {
        std::lock_guard lock(mutex_);
        available_ = available;
    }
    void refuseWhen(std::function<bool(const FleetRecord&)> refuse) { refuse_ = std::move(refuse); }
    std::vector<std::string> rows() const {
        std::lock_guard lock(mutex_);
        return rows_;
    }
    std::vector<std::size_t> batchSizes() const {
        std::lock_guard lock(mutex_);
        return batchSizes_;
    }
    std::size_t calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    // Waits until the store holds count rows; false when that did not happen in time.
    bool waitForRows(std::size_t count, std::chrono::seconds limit = std::chrono::seconds(10)) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return rows_.size() >= count; });
    }
    // Waits until the store has been asked at least count times.
    bool waitForCalls(std::size_t count, std::chrono::seconds limit = std::chrono::seconds(10)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (this->calls() < count) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::unique_lock lock(mutex_);
            changed_.wait_for(lock, std::chrono::milliseconds(1));
        }
        return true;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool available_ = true;
    std::function<bool(const FleetRecord&)> refuse_;
    std::vector<std::string> rows_;
    std::set<std::string> keys_;
    std::vector<std::size_t> batchSizes_;
    std::size_t calls_ = 0;
};

} // namespace moorline::test
