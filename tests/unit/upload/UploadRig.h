#pragma once

#include "common/ChildProcess.h"
#include "common/Json.h"
#include "common/MLConfigurationManager.h"
#include "common/MLPaths.h"
#include "common/NotificationCenter.h"
#include "monitor/eventlog/MLEventLogFile.h"
#include "monitor/eventlog/MLLogRecorder.h"
#include "monitor/eventlog/MLSocketClientManager.h"
#include "platform/fake/FakeDistributedNotificationCenter.h"
#include "platform/fake/FakeStandardDirectories.h"
#include "tests/support/TempDir.h"
#include "tools/loghost/LogHostFrameReader.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace moorline::test {

// Waits for a condition without sleeping a fixed time: polls until it holds or the limit passes.
bool waitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds limit = std::chrono::seconds(10));

// The upload client with real settings, a real event log file in a temporary root, a recorder
// and a main-thread queue that the test runs by hand.
struct UploadRig {
    UploadRig();
    ~UploadRig();

    std::string logPath() const { return root / "Moorline.log"; }
    void setHost(const std::string& host, std::uint16_t port);
    void dock(bool docked = true);
    // Writes records with these PKs; each carries filler bytes of detail and "Distinct_ID"
    // "record-<PK>".
    void writeRecords(const std::vector<std::int64_t>& pks, std::size_t filler = 16);
    // The records in the file (an empty array when there is none).
    Json records() const;
    std::vector<std::int64_t> recordPKs() const;
    // One upload pass, as the monitor's tick makes it.
    void pass();
    // Runs the tasks posted to the main thread; their count.
    std::size_t runMainTasks();
    // The settings as the file on disk holds them.
    Json settingsOnDisk() const;

    TempDir root;
    FakeStandardDirectories directories{root.path()};
    MLPaths paths{directories};
    MLConfigurationManager settings{paths, MLConfigurationManager::Variant::Full};
    MLEventLogFile logFile{[this] { return std::optional<std::string>(logPath()); }};
    NotificationCenter center;
    FakeDistributedNotificationCenter distributed;
    MLLogRecorder recorder{logFile, [] { return true; }, center};
    std::mutex tasksMutex;
    std::vector<std::function<void()>> mainTasks;
    std::unique_ptr<MLSocketClientManager> manager;
};

// A log host played by the test: a blocking loopback listener whose reading, writing and
// closing the test drives step by step.
class TestPeer {
public:
    // Listens on address (IPv4 text) and port (0: a free one); receiveBuffer is the size asked
    // for the connection's receive buffer (0: the system's).
    explicit TestPeer(const char* address = "127.0.0.1", std::uint16_t port = 0,
                      int receiveBuffer = 0);
    ~TestPeer();
    TestPeer(const TestPeer&) = delete;
    TestPeer& operator=(const TestPeer&) = delete;

    std::uint16_t port() const { return port_; }
    // Accepts the next connection; false when none came in time.
    bool accept(std::chrono::milliseconds limit = std::chrono::seconds(10));
    // Frames received until count arrived or the time ran out.
    std::vector<LogHostFrame>
    readFrames(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(10));
    // Whether the client closed the connection (end of stream) within the time.
    bool readsEndOfStream(std::chrono::milliseconds limit = std::chrono::seconds(10));
    // Bytes received and not read yet (the host's TCP has acknowledged them).
    std::size_t bytesWaiting() const;
    // Reads exactly count bytes, bypassing the frame reader; fewer when the time ran out.
    std::string readBytes(std::size_t count,
                          std::chrono::milliseconds limit = std::chrono::seconds(10));
    void send(const std::string& bytes);
    void shutdownWrite();
    void closeConnection();

private:
    int listener_ = -1;
    int connection_ = -1;
    std::uint16_t port_ = 0;
    LogHostFrameReader reader_;
};

// moorline-loghost as a child process, listening on loopback and appending records to a file.
// Its diagnostics are collected all the while, so a host with much to say never blocks on a
// full pipe.
class LogHostProcess {
public:
    // Starts the host on port (0: a free one) and waits until it listens; false on failure.
    // Without writeRecords the host is not asked for the record file (records() stays empty).
    bool start(const std::string& directory, std::uint16_t port = 0,
               const std::vector<std::string>& extraArguments = {}, bool writeRecords = true);
    std::uint16_t port() const { return port_; }
    pid_t pid() const { return child_ ? child_->pid() : -1; }
    // Stops the host; its diagnostics.
    std::string stop();
    // Ends the host with SIGKILL, as a crash would; its diagnostics.
    std::string kill();
    // The records printed so far, one JSON value per line.
    std::vector<Json> records() const;
    // How many lines it printed so far, read without parsing them (for large counts).
    std::size_t recordLines() const;
    ~LogHostProcess() { stop(); }

private:
    std::optional<ChildProcess> child_;
    std::thread diagnosticsReader_;
    std::string diagnostics_;
    std::string output_;
    std::uint16_t port_ = 0;
};

} // namespace moorline::test
