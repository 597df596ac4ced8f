#include "monitor/eventlog/MLLogRecorder.h"

#include "common/MLConfigurationManager.h"
#include "common/NotificationNames.h"
#include "common/RVLog.h"
#include "common/SettingsKeys.h"
#include "monitor/eventlog/MLEventLogFile.h"

#include <algorithm>
#include <limits>

namespace moorline {

namespace {
// Record numbers come from an untrusted file; they stop at the largest value rather than wrap.
std::int64_t saturatingAdd(std::int64_t a, std::int64_t b) {
    std::int64_t sum;
    return __builtin_add_overflow(a, b, &sum) ? std::numeric_limits<std::int64_t>::max() : sum;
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
    const bool saved = file_.modifyRecords([&](Json& records) {
        std::int64_t base =
            records.empty() ? 0 : saturatingAdd(MLLogItem::pkOfDictionary(records.back()), 1);
        if (lastIssuedPK_)
            base = std::max(base, saturatingAdd(*lastIssuedPK_, 1));
        for (size_t i = 0; i < snapshot.size(); ++i) {
            auto& item = snapshot[i];
            item.setPk(saturatingAdd(base, static_cast<std::int64_t>(i)));
            records.push_back(item.exportToDictionary());
            if (writeObserver_)
                written.push_back(records.back());
            lastIssuedPK_ = item.pk();
        }
        return true;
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
