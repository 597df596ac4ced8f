#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace moorline {

// One event record frame as the host received it.
struct LogHostRecord {
    std::string payload;
    std::string computerName; // from the connection's name frame; "" before one arrived
    std::string peerAddress;  // the IP address of the connection
    std::uint16_t peerPort = 0;
    std::chrono::system_clock::time_point receivedAt;
    // The connection it came on, to acknowledge it there; 0 for none (a record read back
    // from the spool was acknowledged when it was written there).
    std::uint64_t connection = 0;
};

// That a record is stored: sent to its connection as the line "Ack=<recordId>".
struct LogHostAcknowledgement {
    std::uint64_t connection = 0;
    std::string recordId;
};

// The reference log host: accepts monitors, reads their frames, hands each event record to a
// sink and sends command lines to the monitors. A connection whose stream holds a bad frame is
// closed with a diagnostic. Runs on the calling thread.
//
// Flow control: a monitor removes a record from its event log once the host's TCP has
// acknowledged it, and the kernel acknowledges whatever enters a socket's receive buffer. So
// the host keeps those buffers small, and when the sink says it is full it reads from no
// monitor until resumeReading(): the buffers fill, the TCP windows close and the records stay
// in the monitors' event logs. Memory stays bounded: one read buffer is shared by every
// connection, a connection keeps only the unfinished frame it is receiving, and at most
// maxConnections are served at once.
//
// Peers that hold places without sending: a connection that sends no whole frame within
// firstFrameTimeout of connecting, or none for idleTimeout after its last one, is closed (bytes
// of an unfinished frame do not count: a peer sending a byte a second is idle). At most
// maxConnectionsPerAddress connections come from one address. When a limit is reached, the
// connection (of that address, or of all) whose last frame is oldest makes room for the new
// one, provided it has been idle at least a second and reading is not paused; otherwise a
// monitor beyond maxConnections waits in the listen backlog, and one beyond its address's
// limit is turned away (it connects again on its next tick).
//
// Acknowledgements: right after accepting a monitor the host sends it the line "Ack=", which
// says that this host acknowledges. Whoever stores the records then calls acknowledge() with
// the "Record_ID"s of what is durably kept; each goes out as a line "Ack=<Record_ID>", and the
// acknowledgements given to one connection before the host's thread gets to them go out in one
// write (old monitors write their settings once per chunk they receive).
//
// On SIGINT, SIGTERM or stop() the host accepts no more monitors, reads what their connections
// already hold (the kernel has acknowledged it), hands it to the sink and then closes them.
class LogHost {
public:
    struct Options {
        std::string address = "127.0.0.1";
        std::uint16_t port = 9999; // 0 picks a free port
        // Sent to every monitor as soon as it connects, one line each.
        std::vector<std::string> initialCommands;
        // Command lines typed on standard input go to every connected monitor.
        bool readStandardInput = true;
        // Receive buffer of each monitor's socket (0: the system's default).
        std::size_t receiveBufferBytes = 0;
        std::size_t maxConnections = 4096;
        std::size_t maxConnectionsPerAddress = 256;
        std::chrono::milliseconds firstFrameTimeout{10000};
        std::chrono::milliseconds idleTimeout{600000};
        // How long a stop may spend reading what the connections still hold.
        std::chrono::milliseconds drainTime{5000};
    };
    // Takes each record; returns whether it can take more now. After false the host reads
    // nothing until resumeReading() (the frames of a read already made are still delivered).
    using RecordSink = std::function<bool(LogHostRecord&& record)>;
    // Receives each diagnostic.
    using DiagnosticSink = std::function<void(const std::string& text)>;

    LogHost(Options options, RecordSink records, DiagnosticSink diagnostics);
    ~LogHost();
    LogHost(const LogHost&) = delete;
    LogHost& operator=(const LogHost&) = delete;

    // Binds and listens; false (with the reason in error) when that fails.
    bool listen(std::string* error);
    // The port listened on (after listen).
    std::uint16_t port() const;
    // Serves until SIGINT, SIGTERM or stop(), then drains the connections (see above).
    void run();
    // Thread-safe.
    void stop();
    // Thread-safe: the sink has room again.
    void resumeReading();
    // Thread-safe: sends the acknowledgements to their connections (those still open).
    void acknowledge(std::vector<LogHostAcknowledgement> acknowledgements);

    // The "Record_ID" of a record as it may be acknowledged: none when the record has no such
    // text or it holds a control character (it could not travel in one line).
    static std::optional<std::string> acknowledgeable(const std::optional<std::string>& recordId);

    // The output line of a record frame: {"address", "computerName", "record"}; the record is
    // the payload's JSON, or its text when it is not JSON or nests deeper than 64 levels.
    // Invalid UTF-8 is replaced.
    // recordId (when given) receives the record's acknowledgeable "Record_ID".
    static std::string recordLine(const std::string& payload, const std::string& computerName,
                                  const std::string& address,
                                  std::optional<std::string>* recordId = nullptr);
    // A text from a monitor as it may appear in a diagnostic: in JSON quotes, with control
    // characters escaped, so that it cannot forge lines of its own.
    static std::string quoted(const std::string& text);

private:
    class Server;
    class Session;
    std::unique_ptr<Server> server_;
};

} // namespace moorline
