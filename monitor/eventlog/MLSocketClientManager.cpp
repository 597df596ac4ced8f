#include "monitor/eventlog/MLSocketClientManager.h"

#include "common/DottedQuad.h"
#include "common/MLConfigurationManager.h"
#include "common/NotificationNames.h"
#include "common/RVLog.h"
#include "common/SettingsKeys.h"
#include "common/TimeStamp.h"
#include "monitor/eventlog/EventLogRecordSet.h"
#include "monitor/eventlog/LogServerPort.h"
#include "monitor/eventlog/MLEventLogFile.h"
#include "monitor/eventlog/MLLogItem.h"
#include "monitor/eventlog/MLLogRecorder.h"
#include "monitor/eventlog/SocketData.h"
#include "platform/DistributedNotificationCenter.h"

#include <asio.hpp>

#include <array>
#include <atomic>
#include <deque>
#include <future>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <set>
#include <sys/ioctl.h>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace moorline {

namespace {

// How often unacknowledged frames are checked.
constexpr auto kAcknowledgementPeriod = std::chrono::milliseconds(50);
// Confirmed removals wait at most this long for their batch to fill.
constexpr auto kRemovalPeriod = std::chrono::seconds(1);
// Frames handed to the socket in one write at most (a larger frame goes alone).
constexpr std::size_t kWriteBatchBytes = 256 * 1024;

enum class SocketState { Disconnected, Connecting, Connected };

} // namespace

// The socket and everything that lives on the socket thread. Members other than state_ are
// touched only on that thread.
class MLSocketClientManager::Connection {
public:
    Connection(Environment& env, MLUploadStatus& status)
        : env_(env), status_(status), work_(asio::make_work_guard(io_)), resolver_(io_),
          socket_(io_), ackTimer_(io_), flushTimer_(io_), thread_([this] { io_.run(); }) {}

    ~Connection() {
        asio::post(io_, [this] {
            close(nullptr);
            io_.stop();
        });
        thread_.join();
    }

    bool isConnected() const { return state_ == SocketState::Connected; }

    // Moves from disconnected to connecting; false when an attempt is under way or connected.
    bool beginConnecting() {
        auto expected = SocketState::Disconnected;
        return state_.compare_exchange_strong(expected, SocketState::Connecting);
    }

    template <typename Task> void post(Task task) { asio::post(io_, std::move(task)); }

    template <typename Result, typename Task> Result call(Task task) {
        std::promise<Result> promise;
        post([&] {
            if constexpr (std::is_void_v<Result>) {
                task();
                promise.set_value();
            } else {
                promise.set_value(task());
            }
        });
        return promise.get_future().get();
    }

    void startConnecting(std::string host, std::uint16_t port) {
        const auto generation = generation_;
        // A dotted quad is four decimal numbers: the resolver would read "010" as octal and
        // send the log, with user names and addresses, to another host.
        std::string target = host;
        asio::ip::tcp::resolver::flags flags = asio::ip::resolver_base::address_configured;
        if (DottedQuad::hasShape(host)) {
            const auto plain = DottedQuad::normalized(host);
            if (!plain) {
                failedToConnect(host, port, asio::error::invalid_argument);
                return;
            }
            target = *plain;
            flags = asio::ip::resolver_base::numeric_host;
        }
        resolver_.async_resolve(
            target, std::to_string(port), flags,
            [this, generation, host, port](const asio::error_code& error,
                                           asio::ip::tcp::resolver::results_type results) {
                if (generation != generation_)
                    return;
                if (error) {
                    failedToConnect(host, port, error);
                    return;
                }
                asio::async_connect(socket_, results,
                                    [this, generation, host, port](const asio::error_code& error,
                                                                   const asio::ip::tcp::endpoint&) {
                                        if (generation != generation_)
                                            return;
                                        if (error)
                                            failedToConnect(host, port, error);
                                        else if (connectedToItself())
                                            refuseSelfConnection(host, port);
                                        else
                                            didConnect(host, port);
                                    });
            });
    }

    // Asks for a look at the file unless one is asked for already; true when this call asked.
    bool requestScan() { return !scanRequested_.exchange(true); }

    // Queues the records of the file that are not on their way yet, in file order, until the
    // queue or the records in progress reach their limit; the rest follows as frames leave.
    void queueFromFile() {
        scanRequested_ = false;
        if (state_ != SocketState::Connected)
            return;
        moreWaiting_ = false;
        // Elements are told apart by content: two may share a number, or have none. Of
        // identical elements, one is on its way at a time; the next goes once it has left.
        env_.logFile.forEachRecord([this](const MLEventLogFile::Text& key) {
            if (inProgress_.contains(*key))
                return true;
            if (queuedBytes_ >= kMaxQueuedBytes || inProgress_.bytes() >= kMaxBytesInProgress) {
                moreWaiting_ = true;
                return false;
            }
            queueRecord(key);
            return true;
        });
        if (!confirmed_.empty() && flights_.empty())
            flushRemovals();
    }

    void queueRecord(const MLEventLogFile::Text& key) {
        const Json record = Json::parse(*key, nullptr, false);
        MLLogItem item = MLLogItem::initWithDictionaty(record);
        const std::string recordID = uploadRecordID(item.pk(), item.timeStamp());
        item.setTimeStamp(currentTimeStamp());
        const auto text = item.exportToJsonString({{kUploadRecordIDKey, recordID}});
        if (!text)
            return;
        inProgress_.add(key);
        const std::uint64_t flight = startFlight(key, recordID);
        auto frame = dataWithHeader(*text, kSocketFrameTypeEventRecord);
        if (!frame) {
            RVLogTagWarn(kRVLogTagSocket,
                         "Event record %lld is %zu bytes long, more than a frame can carry; "
                         "it is removed from the event log",
                         static_cast<long long>(item.pk()), text->size());
            confirm(flight);
            return;
        }
        enqueue(std::move(*frame), flight);
    }

    // Closes the connection. A close we chose (no error) first confirms what the host has
    // acknowledged; after an error the unconfirmed records simply stay in the file.
    void close(const asio::error_code* error) {
        moreWaiting_ = false; // the confirmations below must not queue more on this connection
        const std::string reason = error ? error->message() : std::string();
        status_.closed(error ? &reason : nullptr);
        if (error)
            RVLogTagDebug(kRVLogTagSocket, "Socket disconnected: %s", error->message().c_str());
        else if (socket_.is_open())
            confirmAcknowledged();
        flushRemovals();
        asio::error_code ignored;
        socket_.close(ignored);
        resolver_.cancel();
        ackTimer_.cancel();
        flushTimer_.cancel();
        timerArmed_ = false;
        flushTimerArmed_ = false;
        moreWaiting_ = false;
        ++generation_;
        queue_.clear();
        queuedBytes_ = 0;
        writing_ = false;
        awaitingAck_.clear();
        flights_.clear();
        flightsByRecordID_.clear();
        inProgress_.clear();
        state_ = SocketState::Disconnected;
    }

    // Applies the command lines of one delivery as one unit of the settings store, then lets
    // the menu-bar application know from the main thread.
    void receive(std::string_view text) {
        RVLogDebug("Read socket data %.*s", static_cast<int>(text.size()), text.data());
        const SocketMessage message = reader_.read(text);
        if (message.acknowledges && !hostAcknowledges_) {
            hostAcknowledges_ = true;
            acknowledgingHosts_.insert(peer_);
        }
        for (const auto& recordID : message.acknowledged)
            acknowledge(recordID);
        if (!message.changesSettings)
            return;
        const auto& commands = message.commands;
        env_.settings.performAndSynchronize([&commands](MLConfigurationManager& settings) {
            for (const auto& command : commands)
                settings.setBool(command.value, command.settingsKey);
        });
        if (env_.postToMainThread) {
            env_.postToMainThread([&center = env_.distributedCenter] {
                center.post(kMLNotificationNameDidChangedMainMenuOption);
            });
        }
    }

    Statistics statistics() const {
        Statistics figures = statistics_;
        figures.queuedFrames = queue_.size();
        figures.queuedBytes = queuedBytes_;
        figures.recordsInProgress = inProgress_.size();
        figures.hostAcknowledges = hostAcknowledges_;
        return figures;
    }

private:
    // A record on its way: its compact text, as the event log and inProgress_ share it.
    using Element = MLEventLogFile::Text;

    struct Frame {
        std::shared_ptr<const std::vector<std::uint8_t>> bytes;
        std::uint64_t flight; // kNoFlight for the computer-name frame
    };
    static constexpr std::uint64_t kNoFlight = 0;

    // A record from the moment its frame is made until it is confirmed or the connection
    // ends. recordID is empty when an Ack line could not name the record.
    struct Flight {
        Element record;
        std::string recordID;
    };

    std::uint64_t startFlight(const Element& record, const std::string& recordID) {
        const std::uint64_t flight = ++lastFlight_;
        const bool nameable = acknowledgeableRecordID(recordID);
        flights_.emplace(flight, Flight{record, nameable ? recordID : std::string()});
        if (nameable)
            flightsByRecordID_.emplace(recordID, flight);
        return flight;
    }

    // The record is the host's: it goes with the next removal batch. A flight confirmed
    // already (by the host's Ack and then by its TCP, say) is not confirmed twice.
    void confirm(std::uint64_t flight) {
        const auto it = flights_.find(flight);
        if (it == flights_.end())
            return;
        confirmed_.push_back(it->second.record);
        if (!it->second.recordID.empty()) {
            auto [first, last] = flightsByRecordID_.equal_range(it->second.recordID);
            for (; first != last; ++first) {
                if (first->second == flight) {
                    flightsByRecordID_.erase(first);
                    break;
                }
            }
        }
        flights_.erase(it);
    }

    // The host stored the records with this Record_ID (two elements may share one: to the host
    // they are one record).
    void acknowledge(const std::string& recordID) {
        auto [first, last] = flightsByRecordID_.equal_range(recordID);
        std::vector<std::uint64_t> flights;
        for (; first != last; ++first)
            flights.push_back(first->second);
        for (const auto flight : flights)
            confirm(flight);
        removalsMayGo();
    }

    // With a host that acknowledges, its Ack lines confirm records; its TCP's acknowledgement
    // confirms only those no Ack line can name.
    bool confirmedByTCP(std::uint64_t flight) const {
        if (!hostAcknowledges_)
            return true;
        const auto it = flights_.find(flight);
        return it != flights_.end() && it->second.recordID.empty();
    }

    void failedToConnect(const std::string& host, std::uint16_t port,
                         const asio::error_code& error) {
        RVLogTagDebug(kRVLogTagSocket, "Socket could not connect to %s:%u: %s", host.c_str(),
                      static_cast<unsigned>(port), error.message().c_str());
        asio::error_code ignored;
        socket_.close(ignored);
        state_ = SocketState::Disconnected;
        status_.failed(error.message());
    }

    // With the host's port in the kernel's ephemeral range and nothing listening there, a
    // connect to this machine can pick that very port as its own and meet itself (a TCP
    // simultaneous open): the records would be "acknowledged" by this socket and removed.
    bool connectedToItself() const {
        asio::error_code localError, remoteError;
        const auto local = socket_.local_endpoint(localError);
        const auto remote = socket_.remote_endpoint(remoteError);
        return !localError && !remoteError && local == remote;
    }

    void refuseSelfConnection(const std::string& host, std::uint16_t port) {
        RVLogTagDebug(kRVLogTagSocket,
                      "Socket to %s:%u met itself (nothing listens on that port); closed",
                      host.c_str(), static_cast<unsigned>(port));
        failedToConnect(host, port, asio::error::connection_refused);
    }

    void didConnect(const std::string& host, std::uint16_t port) {
        RVLogTagDebug(kRVLogTagSocket, "Socket connected to %s:%u", host.c_str(),
                      static_cast<unsigned>(port));
        state_ = SocketState::Connected;
        status_.connected();
        ++statistics_.connections;
        bytesHanded_ = 0;
        reader_ = SocketMessageReader();
        peer_ = {host, port};
        hostAcknowledges_ = acknowledgingHosts_.contains(peer_);
        if (env_.recorder.dockStation()) {
            auto frame =
                dataWithHeader(MLLogItem::computerNameOfHost(), kSocketFrameTypeComputerName);
            if (frame)
                enqueue(std::move(*frame), kNoFlight);
            else
                RVLogTagWarn(kRVLogTagSocket, "The computer name is too long for a frame");
        }
        startReading();
    }

    void startReading() {
        const auto generation = generation_;
        socket_.async_read_some(
            asio::buffer(readBuffer_),
            [this, generation](const asio::error_code& error, std::size_t count) {
                if (generation != generation_)
                    return;
                if (error == asio::error::eof && hostAcknowledges_) {
                    // A host that can no longer acknowledge would leave what it has not
                    // acknowledged yet waiting for ever: the next connection sends it again.
                    close(&error);
                    return;
                }
                if (error == asio::error::eof) {
                    // The host closed its sending side only; writing goes on.
                    RVLogTagDebug(kRVLogTagSocket,
                                  "Log host closed its side; the connection stays open for "
                                  "sending");
                    return;
                }
                if (error) {
                    close(&error);
                    return;
                }
                receive(std::string_view(readBuffer_.data(), count));
                startReading();
            });
    }

    void enqueue(std::vector<std::uint8_t> bytes, std::uint64_t flight) {
        queuedBytes_ += bytes.size();
        queue_.push_back(
            {std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes)), flight});
        writeNext();
    }

    // One write at a time, of the frames at the front of the queue up to kWriteBatchBytes; the
    // frames' bytes live in the handler until the write has ended, even when the connection is
    // closed meanwhile.
    void writeNext() {
        if (writing_ || queue_.empty() || state_ != SocketState::Connected)
            return;
        writing_ = true;
        auto batch = std::make_shared<std::vector<Frame>>();
        std::vector<asio::const_buffer> buffers;
        std::size_t bytes = 0;
        for (const Frame& frame : queue_) {
            if (!batch->empty() && bytes + frame.bytes->size() > kWriteBatchBytes)
                break;
            batch->push_back(frame);
            buffers.push_back(asio::buffer(*frame.bytes));
            bytes += frame.bytes->size();
        }
        const auto generation = generation_;
        asio::async_write(socket_, buffers,
                          [this, generation, batch](const asio::error_code& error, std::size_t) {
                              // Written whole, also when the connection has been closed since.
                              if (!error)
                                  statistics_.framesWritten += batch->size();
                              if (generation != generation_)
                                  return;
                              writing_ = false;
                              if (error) {
                                  close(&error);
                                  return;
                              }
                              didWrite(*batch);
                          });
    }

    void didWrite(const std::vector<Frame>& frames) {
        for (const Frame& frame : frames) {
            queue_.pop_front();
            queuedBytes_ -= frame.bytes->size();
            bytesHanded_ += frame.bytes->size();
            if (frame.flight != kNoFlight)
                awaitingAck_.emplace_back(bytesHanded_, frame.flight);
        }
        confirmAcknowledged();
        if (state_ != SocketState::Connected)
            return;
        if (moreWaiting_ && queuedBytes_ <= kMaxQueuedBytes / 2)
            queueFromFile();
        writeNext();
    }

    // Removals are written in batches: at once when a batch is full, the records in progress
    // are at their limit or nothing is on its way any more; otherwise after kRemovalPeriod.
    void removalsMayGo() {
        if (confirmed_.empty())
            return;
        if (confirmed_.size() >= kRemovalBatch || flights_.empty() ||
            inProgress_.bytes() >= kMaxBytesInProgress) {
            flushRemovalsAndRefill();
            return;
        }
        if (flushTimerArmed_)
            return;
        flushTimerArmed_ = true;
        const auto generation = generation_;
        flushTimer_.expires_after(kRemovalPeriod);
        flushTimer_.async_wait([this, generation](const asio::error_code&) {
            if (generation != generation_)
                return;
            flushTimerArmed_ = false;
            flushRemovalsAndRefill();
        });
    }

    // Moves the records whose frames the host's TCP has acknowledged to the removal batch and
    // keeps checking while some are still unacknowledged.
    void confirmAcknowledged() {
        if (awaitingAck_.empty())
            return;
        // A host that has gone away entirely looks like a half-close until a write meets its
        // reset; with no read pending, only the socket's own state tells.
        if (const auto failure = connectionFailure()) {
            close(&*failure);
            return;
        }
        // The kernel's queue also holds the part of a write still in progress, which
        // bytesHanded_ does not count yet: the difference is a lower bound of what the host
        // acknowledged, and none at all while that part outweighs it.
        int unacknowledged = 0;
        if (::ioctl(socket_.native_handle(), SIOCOUTQ, &unacknowledged) != 0 ||
            unacknowledged < 0) {
            armAcknowledgementTimer();
            return;
        }
        ++statistics_.acknowledgementChecks;
        const auto queued = static_cast<std::uint64_t>(unacknowledged);
        const std::uint64_t acknowledged = queued > bytesHanded_ ? 0 : bytesHanded_ - queued;
        while (!awaitingAck_.empty() && awaitingAck_.front().first <= acknowledged) {
            const std::uint64_t flight = awaitingAck_.front().second;
            if (confirmedByTCP(flight))
                confirm(flight);
            awaitingAck_.pop_front();
        }
        if (!awaitingAck_.empty())
            armAcknowledgementTimer();
        removalsMayGo();
    }

    std::optional<asio::error_code> connectionFailure() {
        const int fd = socket_.native_handle();
        int pending = 0;
        socklen_t length = sizeof pending;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &pending, &length) == 0 && pending != 0)
            return asio::error_code(pending, asio::system_category());
        tcp_info info{};
        length = sizeof info;
        if (::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &length) == 0 &&
            info.tcpi_state == TCP_CLOSE)
            return asio::error_code(ECONNRESET, asio::system_category());
        return std::nullopt;
    }

    void armAcknowledgementTimer() {
        if (timerArmed_)
            return;
        timerArmed_ = true;
        const auto generation = generation_;
        ackTimer_.expires_after(kAcknowledgementPeriod);
        ackTimer_.async_wait([this, generation](const asio::error_code&) {
            if (generation != generation_)
                return;
            timerArmed_ = false;
            confirmAcknowledged();
        });
    }

    // Writes the removal batch; records still in the file may follow into the room it made.
    void flushRemovalsAndRefill() {
        flushRemovals();
        if (moreWaiting_)
            queueFromFile();
    }

    // One rewrite of the event log file for every confirmed record, under the file's lock
    // shared with the recorder. Each confirmed record takes exactly one element equal to it out
    // of the file: another element with the same number stays.
    void flushRemovals() {
        if (confirmed_.empty())
            return;
        EventLogRecordSet removed;
        for (const Element& record : confirmed_)
            removed.add(record);
        if (env_.logFile.removeRecords(removed))
            ++statistics_.fileRewrites;
        for (const Element& record : confirmed_)
            inProgress_.removeOne(*record);
        confirmed_.clear();
    }

    Environment& env_;
    MLUploadStatus& status_;
    asio::io_context io_;
    asio::executor_work_guard<asio::io_context::executor_type> work_;
    asio::ip::tcp::resolver resolver_;
    asio::ip::tcp::socket socket_;
    asio::steady_timer ackTimer_;
    asio::steady_timer flushTimer_;
    std::atomic<SocketState> state_{SocketState::Disconnected};
    std::uint64_t generation_ = 0; // handlers of an earlier connection find it changed
    std::array<char, 4096> readBuffer_{};
    std::deque<Frame> queue_;
    std::size_t queuedBytes_ = 0;
    bool writing_ = false;
    bool timerArmed_ = false;
    bool flushTimerArmed_ = false;
    bool moreWaiting_ = false; // the last look at the file stopped at a limit
    std::atomic<bool> scanRequested_{false};
    std::uint64_t bytesHanded_ = 0; // to the kernel, on this connection
    std::deque<std::pair<std::uint64_t, std::uint64_t>> awaitingAck_; // frame end, flight
    std::vector<Element> confirmed_;                                  // to remove from the file
    EventLogRecordSet inProgress_; // queued, unacknowledged or awaiting removal
    std::unordered_map<std::uint64_t, Flight> flights_;
    std::unordered_multimap<std::string, std::uint64_t> flightsByRecordID_;
    std::uint64_t lastFlight_ = kNoFlight;
    SocketMessageReader reader_;
    // Hosts that sent an Ack line, while the monitor runs: on a later connection their
    // acknowledgements are waited for from the first record on.
    std::set<std::pair<std::string, std::uint16_t>> acknowledgingHosts_;
    std::pair<std::string, std::uint16_t> peer_;
    bool hostAcknowledges_ = false;
    Statistics statistics_;
    std::thread thread_; // last: starts once everything above exists
};

MLSocketClientManager::MLSocketClientManager(Environment environment)
    : env_(std::move(environment)), connection_(std::make_unique<Connection>(env_, uploadStatus_)) {
}

MLSocketClientManager::~MLSocketClientManager() {
    terminateScheduledUpdateStatus();
}

void MLSocketClientManager::startScheduledUpdateStatus() {
    if (token_)
        return;
    token_ = env_.center.addObserver(kMLNotificationNameSocket,
                                     [this](const Notification& note) { updateAction(note); });
}

void MLSocketClientManager::terminateScheduledUpdateStatus() {
    if (!token_)
        return;
    env_.center.removeObserver(*token_);
    token_.reset();
}

void MLSocketClientManager::updateAction(const Notification&) {
    const bool docked = env_.recorder.dockStation() != nullptr;
    const bool connected = isConnected();
    if (docked && connected)
        sendData();
    else if (docked)
        connect();
    else if (connected)
        disconnect();
}

void MLSocketClientManager::connect() {
    const auto host = env_.settings.stringForKey(kLogHost);
    if (!host || host->empty())
        return;
    const std::uint16_t port = logServerPort(env_.settings.valueForKey(kLogServerPort));
    if (!connection_->beginConnecting())
        return;
    uploadStatus_.connecting(*host, port);
    connection_->post([connection = connection_.get(), host = *host, port] {
        connection->startConnecting(host, port);
    });
}

// The file is read on the socket thread, where the records on their way are known: a
// snapshot taken on the main thread could predate a removal that ran meanwhile and bring
// records that have just been sent back into the queue.
void MLSocketClientManager::sendData() {
    if (connection_->requestScan())
        connection_->post([connection = connection_.get()] { connection->queueFromFile(); });
}

void MLSocketClientManager::disconnect() {
    connection_->post([connection = connection_.get()] { connection->close(nullptr); });
}

bool MLSocketClientManager::isConnected() const {
    return connection_->isConnected();
}

void MLSocketClientManager::waitForSocketQueue() {
    connection_->call<void>([] {});
}

MLSocketClientManager::Statistics MLSocketClientManager::statistics() {
    return connection_->call<Statistics>(
        [connection = connection_.get()] { return connection->statistics(); });
}

} // namespace moorline
