#pragma once

#include "common/FileStamp.h"
#include "platform/MonitorStatus.h"

#include <cstddef>
#include <optional>
#include <string>

namespace moorline {

class LogOutput;
class MLConfigurationManager;
class MLEventLogFile;
class MLLogRecorder;
class MLPaths;
class MLProcess;
class MLVarnholtDockManager;
class StatusPublisher;

// Puts the monitor's status together from its parts after every pass of the main loop, writes
// the journal lines for what changed (StatusChangeLog; the first time, the start line) and
// hands the status to the publisher, if there is one. It only reads: nothing here changes
// what the monitor does. Main thread only.
class MonitorStatusCollector {
public:
    struct Sources {
        MLConfigurationManager& settings;
        MLPaths& paths;
        MLProcess& process; // its controllers, once started
        MLVarnholtDockManager& dockManager;
        MLLogRecorder& recorder;
        MLEventLogFile& logFile;
        const LogOutput& log; // the last fault line
    };

    explicit MonitorStatusCollector(Sources sources) : sources_(sources) {}
    MonitorStatusCollector(const MonitorStatusCollector&) = delete;
    MonitorStatusCollector& operator=(const MonitorStatusCollector&) = delete;

    // None: the status is only logged.
    void setPublisher(StatusPublisher* publisher);
    // Whether the start line and the changes go to the journal (on by default). The simulator
    // turns it off: its timeline tells each of these changes itself.
    void setJournal(bool on) { journal_ = on; }

    // The status now.
    MonitorStatus collect();
    // Collects, logs the changes since the last update and publishes.
    void update();
    // The status of the last update (none before the first).
    const std::optional<MonitorStatus>& last() const { return last_; }

private:
    void fillDock(MonitorStatus& status) const;
    void fillInterfaces(MonitorStatus& status) const;
    void fillUpload(MonitorStatus& status);
    void fillModelDatabase(MonitorStatus& status);

    Sources sources_;
    StatusPublisher* publisher_ = nullptr;
    bool journal_ = true;
    // The layout does not change while the monitor runs: asked once it is known.
    std::string installRoot_;
    std::optional<std::string> infoPath_;
    std::optional<MonitorStatus> last_;
    // Files are read again only when they changed.
    std::optional<FileStamp> infoStamp_;
    std::string modelDatabaseDate_;
};

} // namespace moorline
