#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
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
// maxConnections are served at once (further monitors wait in the listen backlog).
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

    // The output line of a record frame: {"address", "computerName", "record"}; the record is
    // the payload's JSON, or its text when it is not JSON or nests deeper than 64 levels.
    // Invalid UTF-8 is replaced.
    static std::string recordLine(const std::string& payload, const std::string& computerName,
                                  const std::string& address);
    // A text from a monitor as it may appear in a diagnostic: in JSON quotes, with control
    // characters escaped, so that it cannot forge lines of its own.
    static std::string quoted(const std::string& text);

private:
    class Server;
    class Session;
    std::unique_ptr<Server> server_;
};

} // namespace moorline
