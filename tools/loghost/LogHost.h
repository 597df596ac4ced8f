#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace moorline {

// The reference log host: accepts any number of monitors, reads their frames, hands each
// event record on as one JSON line and sends command lines to the monitors. A connection whose
// stream holds a bad frame is closed with a diagnostic. Runs on the calling thread.
class LogHost {
public:
    struct Options {
        std::string address = "127.0.0.1";
        std::uint16_t port = 9999; // 0 picks a free port
        // Sent to every monitor as soon as it connects, one line each.
        std::vector<std::string> initialCommands;
        // Command lines typed on standard input go to every connected monitor.
        bool readStandardInput = true;
    };
    // Receives each output line (without its newline).
    using LineSink = std::function<void(const std::string& line)>;
    // Receives each diagnostic.
    using DiagnosticSink = std::function<void(const std::string& text)>;

    LogHost(Options options, LineSink records, DiagnosticSink diagnostics);
    ~LogHost();
    LogHost(const LogHost&) = delete;
    LogHost& operator=(const LogHost&) = delete;

    // Binds and listens; false (with the reason in error) when that fails.
    bool listen(std::string* error);
    // The port listened on (after listen).
    std::uint16_t port() const;
    // Serves until SIGINT or SIGTERM.
    void run();

    // The output line of a record frame: {"address", "computerName", "record"}; the record is
    // the payload's JSON, or its text when it is not JSON. Invalid UTF-8 is replaced.
    static std::string recordLine(const std::string& payload, const std::string& computerName,
                                  const std::string& address);

private:
    class Server;
    std::unique_ptr<Server> server_;
};

} // namespace moorline
