#include "monitor/eventlog/MLLogRecorder.h"

#include "common/MLConfigurationManager.h"
#include "common/NotificationNames.h"
#include "common/RVLog.h"
#include "common/SettingsKeys.h"
#include "monitor/eventlog/MLEventLogFile.h"

#include <algorithm>
#include <limits>
#include <set>

namespace moorline {

namespace {

constexpr std::int64_t kLargestPK = std::numeric_limits<std::int64_t>::max();

// Whether an element of the file (numbers ascending) or a record of this batch holds a number.
class UsedNumbers {
public:
    explicit UsedNumbers(const MLEventLogFile::NumbersInUse& file) : file_(file) {}
    bool contains(std::int64_t pk) const {
        return batch_.contains(pk) || std::binary_search(file_.begin(), file_.end(), pk);
    }
    void add(std::int64_t pk) { batch_.insert(pk); }

private:
    const MLEventLogFile::NumbersInUse& file_;
    std::set<std::int64_t> batch_;
};

// The number for the next record: the lowest one after `after` (0 without one) that no element
// of the file holds. Numbers come from an untrusted file: past the largest one, numbering goes
// on from the lowest free number from 0 up, so a file with absurd numbers cannot make new
// records share one.
std::int64_t nextFreePK(const UsedNumbers& used, std::optional<std::int64_t> after) {
    std::int64_t candidate = after && *after < kLargestPK ? *after + 1 : 0;
    for (bool wrapped = false;; wrapped = true) {
        while (used.contains(candidate) && candidate < kLargestPK)
            ++candidate;
        if (!used.contains(candidate) || wrapped)
            return candidate;
        candidate = 0; // the largest number is taken
    }
}

} // namespace

MLLogRecorder::MLLogRecorder(MLEventLogFile& file, SettingSource autoUploadLog,
                             NotificationCenter& center)
    : file_(file), autoUploadLog_(std::move(autoUploadLog)), center_(center) {}

MLLogRecorder::~MLLogRecorder() {
    terminateScheduledWriting();
}

MLLogRecorder& MLLogRecorder::sharedInstance() {
    static MLLogRecorder recorder(
        MLEventLogFile::sharedInstance(),
        [] { return MLConfigurationManager::sharedInstance().boolForKey(kAutoUploadLog); },
        NotificationCenter::defaultCenter());
    return recorder;
}

void MLLogRecorder::addItem(const std::optional<MLLogItem>& item) {
    sharedInstance().queueItem(item);
}

void MLLogRecorder::addItems(const std::optional<std::vector<MLLogItem>>& items) {
    sharedInstance().queueItems(items);
}

void MLLogRecorder::queueItem(const std::optional<MLLogItem>& item) {
    if (!item)
        return;
    std::lock_guard lock(mutex_);
    queue_.push_back(*item);
}

void MLLogRecorder::queueItems(const std::optional<std::vector<MLLogItem>>& items) {
    if (!items)
        return;
    std::lock_guard lock(mutex_);
    queue_.insert(queue_.end(), items->begin(), items->end());
}

void MLLogRecorder::startScheduledWriting() {
    if (token_)
        return;
    token_ = center_.addObserver(kMLNotificationNameWriteLog,
                                 [this](const Notification& n) { writeLogAction(n); });
}

void MLLogRecorder::terminateScheduledWriting() {
    if (!token_)
        return;
    center_.removeObserver(*token_);
    token_.reset();
}

void MLLogRecorder::writeLogAction(const Notification&) {
    write();
}

void MLLogRecorder::write() {
    if (!autoUploadLog_()) {
        // Uploading is off: queued records are discarded and the file emptied with them.
        {
            std::lock_guard lock(mutex_);
            if (queue_.empty())
                return;
            queue_.clear();
        }
        file_.modifyRecords([](Json& records) {
            records = Json::array();
            return true;
        });
        return;
    }

    std::vector<MLLogItem> snapshot;
    {
        std::lock_guard lock(mutex_);
        snapshot = queue_;
    }
    if (snapshot.empty())
        return;
    RVLogTagDebug(kRVLogTagMacClone, "Writing...");
    Json written = Json::array();
    const bool saved = file_.appendRecords(
        [&](const MLEventLogFile::NumbersInUse& numbers, std::optional<std::int64_t> last) {
            // Numbers continue after the last element of the file and after the last number this
            // process gave; none repeats a number that an element of the file holds.
            UsedNumbers used(numbers);
            std::optional<std::int64_t> after = lastIssuedPK_;
            if (last)
                after = std::max(after.value_or(*last), *last);
            for (auto& item : snapshot) {
                item.setPk(nextFreePK(used, after));
                used.add(item.pk());
                after = item.pk();
                written.push_back(item.exportToDictionary());
                lastIssuedPK_ = item.pk();
            }
            return written;
        });
    if (saved && writeObserver_)
        writeObserver_(written);
    // Producers only ever append, so the snapshot is still the front of the queue.
    std::lock_guard lock(mutex_);
    queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(
                                                      std::min(snapshot.size(), queue_.size())));
}

std::shared_ptr<MLVarnholtDockStation> MLLogRecorder::dockStation() const {
    std::lock_guard lock(mutex_);
    return dockStation_;
}

void MLLogRecorder::setDockStation(std::shared_ptr<MLVarnholtDockStation> station) {
    std::lock_guard lock(mutex_);
    dockStation_ = std::move(station);
}

std::vector<MLLogItem> MLLogRecorder::logEventQueue() const {
    std::lock_guard lock(mutex_);
    return queue_;
}

void MLLogRecorder::setLogEventQueue(std::vector<MLLogItem> queue) {
    std::lock_guard lock(mutex_);
    queue_ = std::move(queue);
}

} // namespace moorline
