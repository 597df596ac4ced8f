#pragma once

#include "common/Notification.h"
#include "common/NotificationCenter.h"
#include "monitor/core/MonitorComponent.h"
#include "monitor/eventlog/MLUploadStatus.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

namespace moorline {

class DistributedNotificationCenter;
class MLConfigurationManager;
class MLEventLogFile;
class MLLogRecorder;

// The log upload client. While a dock is present it keeps one TCP connection to the log host
// ("LogHost":"LogServerPort"), announces the computer's name, sends every record of the event
// log file as a frame and removes the record once the host has it. Lines the host sends back
// switch settings.
//
// All socket work runs on one thread with one asio io_context, the "Socket TCP Queue";
// updateAction and connect run on the monitor's main thread; sendData asks the socket thread,
// which alone knows which records are already on their way, to look at the records the event
// log keeps in memory (one look waiting at a time, however many passes ask).
//
// Beyond a plain "write the frames, drop what was written" client:
// - Sends are pipelined: many frames are in flight, written a batch at a time, and the queue is
//   refilled from the event log as frames leave, not once per pass. A record whose frame is
//   queued, being written or waiting for removal is not queued again; the frames queued and
//   the records in progress are capped in bytes, so a host that stops reading, or stops
//   acknowledging, cannot make the monitor grow without end.
// - A record leaves the file only once the host's TCP has acknowledged every byte of its frame
//   (the socket's unacknowledged output is watched), not as soon as the kernel took the bytes:
//   a write into a connection whose host has just gone away succeeds locally and would
//   otherwise lose the record. Unconfirmed records stay in the file and are sent again later.
// - Records are told apart by their whole content, not by "PK" alone: elements that share a
//   number, or have none, are each sent once per connection, and a confirmed frame removes
//   exactly the element it carried.
// - A host that acknowledges (it sends "Ack=" lines, see SocketData.h) is remembered by host
//   and port while the monitor runs: from then on a record leaves the file only once the host
//   named its Record_ID, and what it did not name is sent again on a later connection. Its
//   half-close ends the connection, since it could acknowledge nothing more on it.
// - Removals are gathered and written in one rewrite of the file per batch: when the batch is
//   full, when nothing is on its way any more, or a second after its first record.
// - A record whose text is too long for a frame is dropped from the file with a warning: it
//   could never be sent, and a truncated length would corrupt the host's stream.
// - Only one connection attempt is under way at a time.
class MLSocketClientManager : public MonitorComponent {
public:
    // Runs a task on the monitor's main thread (the main loop's post).
    using MainThreadPoster = std::function<void(std::function<void()>)>;

    struct Environment {
        MLLogRecorder& recorder; // tells whether a dock is present
        MLEventLogFile& logFile;
        MLConfigurationManager& settings;
        NotificationCenter& center; // carries "kMLNotificationNameSocket"
        DistributedNotificationCenter& distributedCenter;
        MainThreadPoster postToMainThread;
    };

    // Frames queued and not yet handed to the kernel never exceed this many bytes (a single
    // larger frame may still be queued alone).
    static constexpr std::size_t kMaxQueuedBytes = 1024 * 1024;
    // Confirmed records removed in one rewrite of the file at most (fewer after a second).
    static constexpr std::size_t kRemovalBatch = 16384;
    // The records queued, in flight or awaiting removal are held as their texts: not more
    // than this many bytes of them (a single larger record may still go alone).
    static constexpr std::size_t kMaxBytesInProgress = 8 * 1024 * 1024;

    explicit MLSocketClientManager(Environment environment);
    ~MLSocketClientManager() override;
    MLSocketClientManager(const MLSocketClientManager&) = delete;
    MLSocketClientManager& operator=(const MLSocketClientManager&) = delete;

    bool isScheduledUpdateStatus() const { return token_.has_value(); }
    void startScheduledUpdateStatus();
    void terminateScheduledUpdateStatus();

    // One step of the upload cycle (main thread).
    void updateAction(const Notification& notification);
    // Starts a connection to the configured host unless one is under way or established.
    void connect();
    // Has the records of the event log that are not already on their way queued.
    void sendData();
    // Closes the connection (asynchronously, on the socket thread).
    void disconnect();
    bool isConnected() const;
    // The connection's state for the monitor's status; it also logs the host's ups and downs.
    const MLUploadStatus& uploadStatus() const { return uploadStatus_; }

    // Blocks until everything queued on the socket thread so far has run. For tests and
    // benchmarks, which must not sleep to wait for the socket.
    void waitForSocketQueue();

    // Figures for tests and benchmarks (read on the socket thread).
    struct Statistics {
        std::size_t queuedFrames = 0; // waiting or being handed to the kernel
        std::size_t queuedBytes = 0;
        std::size_t recordsInProgress = 0; // queued, unacknowledged or awaiting removal
        std::size_t fileRewrites = 0;      // removals written to the event log file
        std::size_t framesWritten = 0;
        std::size_t connections = 0;           // connections established
        std::size_t acknowledgementChecks = 0; // looks at what the host has acknowledged
        bool hostAcknowledges = false;         // the host of this connection sends Ack lines
    };
    Statistics statistics();

private:
    class Connection;
    Environment env_;
    std::optional<NotificationCenter::Token> token_;
    MLUploadStatus uploadStatus_;
    std::unique_ptr<Connection> connection_; // first to go: stops the socket thread
};

} // namespace moorline
