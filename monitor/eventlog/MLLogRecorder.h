#pragma once

#include "common/NotificationCenter.h"
#include "monitor/eventlog/MLLogItem.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace moorline {

class MLEventLogFile;
class MLVarnholtDockStation;

// Collects event records, numbers them and appends them to the event log file once per tick
// of the main loop (on "kMLNotificationNameWriteLog") while log upload is on. It also holds the
// recognised docking station: its presence is what being docked means to the rest of the
// monitor.
//
// Numbers continue after the last record in the file, and never go back within one process
// (after the upload client has emptied the file, a new record does not take an old record's
// number). A new record never gets a number that an element still in the file holds; past the
// largest 64-bit number (a file with absurd numbers), numbering goes on from the lowest free
// number from 0 up.
class MLLogRecorder {
public:
    using SettingSource = std::function<bool()>;

    // autoUploadLog tells whether "AutoUploadLog" is on at the moment of asking.
    MLLogRecorder(MLEventLogFile& file, SettingSource autoUploadLog, NotificationCenter& center);
    ~MLLogRecorder();
    MLLogRecorder(const MLLogRecorder&) = delete;
    MLLogRecorder& operator=(const MLLogRecorder&) = delete;

    // The process's recorder: the shared log file, the settings store, the default center.
    static MLLogRecorder& sharedInstance();
    // Queue on the shared recorder; none is ignored.
    static void addItem(const std::optional<MLLogItem>& item);
    static void addItems(const std::optional<std::vector<MLLogItem>>& items);

    // The same on this recorder.
    void queueItem(const std::optional<MLLogItem>& item);
    void queueItems(const std::optional<std::vector<MLLogItem>>& items);

    bool isScheduledWriting() const { return token_.has_value(); }
    void startScheduledWriting();
    void terminateScheduledWriting();
    void writeLogAction(const Notification& notification);
    void forceWrite() { write(); }
    void write();

    std::shared_ptr<MLVarnholtDockStation> dockStation() const;
    void setDockStation(std::shared_ptr<MLVarnholtDockStation> station);
    std::vector<MLLogItem> logEventQueue() const;
    void setLogEventQueue(std::vector<MLLogItem> queue);

private:
    MLEventLogFile& file_;
    SettingSource autoUploadLog_;
    NotificationCenter& center_;
    std::optional<NotificationCenter::Token> token_;

    // The queue and the station are also read from the upload client's thread.
    mutable std::mutex mutex_;
    std::vector<MLLogItem> queue_;
    std::shared_ptr<MLVarnholtDockStation> dockStation_;
    std::optional<std::int64_t> lastIssuedPK_; // written only by write(), on the main thread
};

} // namespace moorline
