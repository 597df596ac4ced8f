/*
 * Lets a test run an MLSocketClientManager step by step and stand in for the server it uploads to.
 * The rig hands the manager real settings and a real log file, but stores its main-thread work in
 * a queue: pass() posts the socket notification, and runMainTasks() later executes what was
 * queued. The far end is either TestPeer, a socket the test reads and closes by hand, or
 * LogHostProcess, the real host program as a child process. Both can listen on a port chosen by
 * the system, whose number port() returns for setHost(). Waits for input or start-up are bounded
 * by steady-clock deadlines.
 */
#include "tests/unit/upload/UploadRig.h"

#include "common/ConfigReader.h"
#include "common/ConfigWriter.h"
#include "common/NotificationNames.h"
#include "common/SettingsKeys.h"
#include "monitor/dock/MLVarnholtDockStation.h"

#include <algorithm>
#include <arpa/inet.h>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace moorline::test {

// The condition is tested before the clock, so one that already holds succeeds even with a limit
// of zero, and one that becomes true during the last sleep still counts.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

UploadRig::UploadRig() {
    settings.reload();
    MLSocketClientManager::Environment environment{
        recorder, logFile, settings, center, distributed, [this](std::function<void()> task) {
            // Only stores the task. The lock lets tasks be posted from another thread while the
            // test empties the queue.
            std::lock_guard lock(tasksMutex);
            mainTasks.push_back(std::move(task));
        }};
    manager = std::make_unique<MLSocketClientManager>(environment);
    manager->startScheduledUpdateStatus();
}

UploadRig::~UploadRig() {
    // Destroys the manager while the recorder, log file, settings and task queue it was given
    // still exist. Tasks left in the queue are dropped without running.
    manager.reset();
}

void UploadRig::setHost(const std::string& host, std::uint16_t port) {
    settings.setString(host, kLogHost);
    settings.setValue(Json(port), kLogServerPort);
}

// A null station means undocked; docking builds a new station with an empty device list each time.
void UploadRig::dock(bool docked) {
    if (!docked) {
        recorder.setDockStation(nullptr);
        return;
    }
    auto station = std::make_shared<MLVarnholtDockStation>(MLHardwareEntry{false, "Dock", {}},
                                                           MLBusDeviceList{});
    station->setModelName("Dock");
    recorder.setDockStation(station);
}

// Appends to the records already there, in one modifyRecords call, so repeated calls add up. PK 7
// is stored as the text "7" with the Distinct_ID "record-7"; the time stamp is the same for each
// record.
void UploadRig::writeRecords(const std::vector<std::int64_t>& pks, std::size_t filler) {
    logFile.modifyRecords([&](Json& records) {
        for (const auto pk : pks) {
            records.push_back({{"PK", std::to_string(pk)},
                               {"Type", "Device (non-storage)"},
                               {"Device_Info", std::string(filler, 'x')},
                               {"Distinct_ID", "record-" + std::to_string(pk)},
                               {"Connected", "1"},
                               {"Time_Stamp", "2020/01/01-00:00:00.000"}});
        }
        return true;
    });
}

Json UploadRig::records() const {
    return logFile.readRecords().value_or(Json::array());
}

std::vector<std::int64_t> UploadRig::recordPKs() const {
    std::vector<std::int64_t> pks;
    for (const auto& record : records())
        pks.push_back(MLLogItem::pkOfDictionary(record));
    return pks;
}

// Goes through the notification center the manager was given instead of calling the manager
// directly.
void UploadRig::pass() {
    center.post(Notification{kMLNotificationNameSocket, {}, {}});
}

std::size_t UploadRig::runMainTasks() {
    std::vector<std::function<void()>> tasks;
    {
        // The queue is swapped out under the lock and run after it is released, because a task
        // that posts another would otherwise deadlock on tasksMutex. With two tasks queued, the
        // first of which posts a third, this call returns 2 and the third waits for the next call.
        std::lock_guard lock(tasksMutex);
        tasks.swap(mainTasks);
    }
    for (auto& task : tasks)
        task();
    return tasks.size();
}

Json UploadRig::settingsOnDisk() const {
    // A second manager on the same paths loads the file afresh, so a change held only in the
    // memory of `settings` does not show up here.
    MLConfigurationManager other(const_cast<MLPaths&>(paths),
                                 MLConfigurationManager::Variant::Full);
    other.reload();
    return other.configuration();
}

TestPeer::TestPeer(const char* host, std::uint16_t port, int receiveBuffer) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Set before listening, so that accepted connections start with it.
    if (receiveBuffer > 0)
        ::setsockopt(listener_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    ::inet_pton(AF_INET, host, &address.sin_addr);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 8);
    // With port 0 the system picks the number during bind, so it has to be read back from the
    // socket.
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
}

TestPeer::~TestPeer() {
    closeConnection();
    if (listener_ >= 0)
        ::close(listener_);
}

namespace {
// For the listener, readable means that a connection is waiting. A closed or failed connection
// also makes poll return 1, so callers learn of it from recv.
bool readable(int fd, std::chrono::milliseconds limit) {
    pollfd entry{fd, POLLIN, 0};
    return ::poll(&entry, 1, static_cast<int>(limit.count())) == 1;
}
} // namespace

bool TestPeer::accept(std::chrono::milliseconds limit) {
    if (!readable(listener_, limit))
        return false;
    // The old connection is dropped only once a new one is waiting; after a timeout it stays open.
    // The frame reader is replaced too, so half a frame from the old stream cannot be joined to
    // the new one.
    closeConnection();
    connection_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    reader_ = LogHostFrameReader();
    return connection_ >= 0;
}

std::vector<LogHostFrame> TestPeer::readFrames(std::size_t count, std::chrono::milliseconds limit) {
    std::vector<LogHostFrame> frames;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    LogHostFrame frame;
    while (frames.size() < count) {
        // Buffered frames are taken before the socket is touched, since one recv can bring
        // several. If two arrive and count is 1, the second stays in reader_ and the next call
        // returns it without waiting.
        if (reader_.next(frame) == LogHostFrameReader::Status::Frame) {
            frames.push_back(frame);
            continue;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // The check for time left comes first because poll takes a negative timeout as "wait
        // forever".
        if (left.count() <= 0 || !readable(connection_, left))
            break;
        char buffer[65536];
        const ssize_t n = ::recv(connection_, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        reader_.append(std::string_view(buffer, static_cast<std::size_t>(n)));
    }
    return frames;
}

// Data arriving before the end is read and thrown away, so later reads cannot return it. A recv
// error, such as a reset, counts as the end too.
bool TestPeer::readsEndOfStream(std::chrono::milliseconds limit) {
    char buffer[65536];
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !readable(connection_, left))
            return false;
        const ssize_t n = ::recv(connection_, buffer, sizeof buffer, 0);
        if (n <= 0)
            return true;
    }
}

// Counts only what is in the socket; bytes that readFrames() already moved into reader_ are not
// included.
std::size_t TestPeer::bytesWaiting() const {
    int count = 0;
    return ::ioctl(connection_, FIONREAD, &count) == 0 && count > 0
               ? static_cast<std::size_t>(count)
               : 0;
}

std::string TestPeer::readBytes(std::size_t count, std::chrono::milliseconds limit) {
    std::string bytes;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (bytes.size() < count) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !readable(connection_, left))
            break;
        // Sized to what is still missing, so bytes after the requested ones stay in the socket for
        // the next read.
        std::string buffer(count - bytes.size(), '\0');
        const ssize_t n = ::recv(connection_, buffer.data(), buffer.size(), 0);
        if (n <= 0)
            break;
        bytes.append(buffer, 0, static_cast<std::size_t>(n));
    }
    return bytes;
}

// MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE, which
// would end the test process.
void TestPeer::send(const std::string& bytes) {
    ::send(connection_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

// Closes one direction only: the client sees the end of the stream, while the peer can still read
// what it sends.
void TestPeer::shutdownWrite() {
    ::shutdown(connection_, SHUT_WR);
}

void TestPeer::closeConnection() {
    if (connection_ >= 0)
        ::close(connection_);
    connection_ = -1;
}

bool LogHostProcess::start(const std::string& directory, std::uint16_t port,
                           const std::vector<std::string>& extraArguments, bool writeRecords) {
    stop();
    output_ = directory + "/loghost-records.jsonl";
    const std::string ready = directory + "/loghost-port";
    // A file left by an earlier start in the same directory would end the wait below at once and
    // yield the old port.
    std::filesystem::remove(ready);
    ChildProcess::Options options;
    options.path = std::string(MOORLINE_BIN_DIR) + "/moorline-loghost";
    options.arguments = {"--listen", "127.0.0.1:" + std::to_string(port), "--ready-file", ready};
    if (writeRecords)
        options.arguments.insert(options.arguments.end(), {"--output", output_});
    options.arguments.insert(options.arguments.end(), extraArguments.begin(), extraArguments.end());
    options.captureError = true;
    child_ = ChildProcess::start(options);
    if (!child_)
        return false;
    // Cleared before the thread starts, because from then until stop() joins it the thread writes
    // to this string.
    diagnostics_.clear();
    diagnosticsReader_ = std::thread([this] { child_->drain(nullptr, &diagnostics_); });
    if (!waitUntil([&] { return std::filesystem::exists(ready); }))
        return false;
    std::ifstream(ready) >> port_;
    return port_ != 0;
}

std::string LogHostProcess::stop() {
    if (!child_)
        return {};
    // The order matters: the reader thread uses child_ and diagnostics_, so it is joined before
    // child_ is reset and the text returned.
    child_->terminate();
    if (diagnosticsReader_.joinable())
        diagnosticsReader_.join(); // the pipe ends when the host does
    child_->wait();
    child_.reset();
    return diagnostics_;
}

// stop() afterwards joins the reader and waits for the process, so the diagnostics written before
// the kill are still returned.
std::string LogHostProcess::kill() {
    if (!child_)
        return {};
    ::kill(child_->pid(), SIGKILL);
    return stop();
}

std::vector<Json> LogHostProcess::records() const {
    std::vector<Json> lines;
    std::ifstream in(output_);
    std::string line;
    while (std::getline(in, line)) {
        // Parsing without exceptions lets a last line that the host is still writing be skipped
        // instead of throwing.
        Json value = Json::parse(line, nullptr, false);
        if (!value.is_discarded())
            lines.push_back(std::move(value));
    }
    return lines;
}

// Counts line ends, so a last line without its newline is left out.
std::size_t LogHostProcess::recordLines() const {
    std::ifstream in(output_);
    return static_cast<std::size_t>(
        std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n'));
}

} // namespace moorline::test
