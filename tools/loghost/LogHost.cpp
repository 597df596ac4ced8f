#include "tools/loghost/LogHost.h"

#include "common/Json.h"
#include "common/Nesting.h"
#include "monitor/eventlog/SocketData.h"
#include "tools/loghost/LogHostFrameReader.h"

#include <asio.hpp>

#include <algorithm>
#include <deque>
#include <list>
#include <unistd.h>
#include <unordered_map>

namespace moorline {

namespace {

// Command bytes waiting for one monitor beyond which further commands to it are dropped: a
// monitor that never reads must not grow the host without end.
constexpr std::size_t kMaxPendingCommandBytes = 1024 * 1024;
// The one buffer every connection reads into.
constexpr std::size_t kReadBufferBytes = 64 * 1024;
// After a failed accept (for instance out of file descriptors) before the next attempt.
constexpr auto kAcceptRetry = std::chrono::milliseconds(100);
// A connection idle (no whole frame) for less than this is not closed to make room: an active
// monitor is not cut off for a newcomer.
constexpr auto kEvictableAfter = std::chrono::seconds(1);
// While a monitor waits in the backlog for room, how often the host looks for an idle
// connection to close.
constexpr auto kRoomCheck = std::chrono::milliseconds(250);

// Nesting beyond which a payload is shown as text: writing JSON back out recurses once per
// level, and a 64 KiB payload can nest some 32,000 levels deep.
constexpr int kMaxLineNesting = 64;

// The line that announces acknowledgements, and the start of each acknowledgement.
constexpr std::string_view kAcknowledgementKey = "Ack=";

bool wouldBlock(const asio::error_code& error) {
    return error == asio::error::would_block || error == asio::error::try_again;
}

} // namespace

std::optional<std::string> LogHost::acknowledgeable(const std::optional<std::string>& recordId) {
    if (!recordId)
        return std::nullopt;
    for (const char c : *recordId) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            return std::nullopt;
    }
    return recordId;
}

std::string LogHost::recordLine(const std::string& payload, const std::string& computerName,
                                const std::string& address, std::optional<std::string>* recordId) {
    Json line = Json::object();
    line["address"] = address;
    line["computerName"] = computerName;
    Json record = Nesting::parseJson(payload, kMaxLineNesting);
    if (recordId) {
        recordId->reset();
        if (record.is_object()) {
            const auto id = record.find(kUploadRecordIDKey);
            if (id != record.end() && id->is_string())
                *recordId = acknowledgeable(id->get<std::string>());
        }
    }
    line["record"] = record.is_discarded() ? Json(payload) : std::move(record);
    return line.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string LogHost::quoted(const std::string& text) {
    return Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
}

class LogHost::Server {
public:
    Server(Options options, RecordSink records, DiagnosticSink diagnostics)
        : options_(std::move(options)), records_(std::move(records)),
          diagnostics_(std::move(diagnostics)), acceptor_(io_), input_(io_),
          signals_(io_, SIGINT, SIGTERM), acceptRetry_(io_), drainDeadline_(io_), sweep_(io_),
          readBuffer_(kReadBufferBytes) {}

    bool listen(std::string* error);
    std::uint16_t port() const {
        asio::error_code code;
        return acceptor_.local_endpoint(code).port();
    }
    void run();
    void stop() {
        asio::post(io_, [this] { beginStop(); });
    }
    void resumeReading() {
        asio::post(io_, [this] { resume(); });
    }
    void acknowledge(std::vector<LogHostAcknowledgement> acknowledgements) {
        asio::post(io_, [this, acknowledgements = std::move(acknowledgements)] {
            deliverAcknowledgements(acknowledgements);
        });
    }

private:
    friend class LogHost::Session;

    static bool failed(const std::string& reason, std::string* error) {
        if (error)
            *error = reason;
        return false;
    }

    void waitForSignal();
    void accept();
    // Closes the connection idle longest among those of the address (all when empty) that may
    // make room; false when there is none.
    bool makeRoom(const std::string& address);
    // Closes the connections idle beyond their timeout; runs periodically.
    void sweepIdle();
    void serve(asio::ip::tcp::socket socket);
    void readInput();
    void beginStop();
    void resume();
    // A session that found reading paused waits here for resume().
    void park(const std::shared_ptr<Session>& session) { parked_.push_back(session); }
    // Delivers one record; false when the sink is full (reading pauses for every session).
    void deliver(LogHostRecord&& record) {
        if (!records_(std::move(record)))
            readingPaused_ = true;
    }
    void remove(std::list<std::shared_ptr<Session>>::iterator position);
    void deliverAcknowledgements(const std::vector<LogHostAcknowledgement>& acknowledgements);

    Options options_;
    RecordSink records_;
    DiagnosticSink diagnostics_;
    asio::io_context io_;
    asio::ip::tcp::acceptor acceptor_;
    asio::posix::stream_descriptor input_;
    asio::streambuf inputBuffer_{64 * 1024};
    asio::signal_set signals_;
    asio::steady_timer acceptRetry_;
    asio::steady_timer drainDeadline_;
    asio::steady_timer sweep_;
    std::unordered_map<std::string, std::size_t> perAddress_;
    std::uint64_t closedIdle_ = 0, evicted_ = 0, turnedAway_ = 0; // since the last report
    std::vector<char> readBuffer_;
    std::list<std::shared_ptr<Session>> sessions_;
    std::unordered_map<std::uint64_t, std::weak_ptr<Session>> byConnection_;
    std::uint64_t lastConnection_ = 0;
    std::vector<std::weak_ptr<Session>> parked_;
    bool accepting_ = false;
    bool readingPaused_ = false;
    bool stopping_ = false;
    std::string lastAcceptError_;
};

// One monitor's connection. Reads are made by hand on a non-blocking socket into the server's
// shared buffer: a connection that waits for data holds no buffer of its own.
class LogHost::Session : public std::enable_shared_from_this<Session> {
public:
    Session(Server& server, asio::ip::tcp::socket socket, std::string address, std::uint16_t port,
            std::uint64_t connection)
        : server_(server), socket_(std::move(socket)), address_(std::move(address)), port_(port),
          connection_(connection), label_(address_ + ":" + std::to_string(port_)) {}

    std::uint64_t connection() const { return connection_; }
    const std::string& address() const { return address_; }
    // When its last whole frame came (when it connected, before its first).
    std::chrono::steady_clock::time_point lastFrame() const { return lastFrame_; }
    bool idleTooLong(std::chrono::steady_clock::time_point now) const {
        return now - lastFrame_ >=
               (framed_ ? server_.options_.idleTimeout : server_.options_.firstFrameTimeout);
    }
    // Reading was paused: the peer could not have sent meanwhile.
    void forgiveIdle() { lastFrame_ = std::chrono::steady_clock::now(); }

    // Closes the connection to make room, after taking the frames its socket already holds.
    void evict() {
        for (int reads = 0; reads < 16 && !finished_; ++reads) {
            asio::error_code error;
            const std::size_t count = socket_.read_some(asio::buffer(server_.readBuffer_), error);
            if (error || !consume(count))
                break;
        }
        finish({});
    }

    void start(std::list<std::shared_ptr<Session>>::iterator position) {
        position_ = position;
        asio::error_code ignored;
        socket_.non_blocking(true, ignored);
        server_.diagnostics_(label_ + ": monitor connected");
        // One write: an old monitor stores its settings once per chunk it receives.
        std::string lines = std::string(kAcknowledgementKey) + "\n";
        for (const auto& command : server_.options_.initialCommands)
            lines += command + "\n";
        sendLines(std::move(lines));
        pump();
    }

    // While stopping: a connection waiting for data reads once more (data may have come since
    // the wait began) and then ends.
    void drain() {
        if (!waiting_)
            return;
        waiting_ = false;
        asio::error_code ignored;
        socket_.cancel(ignored);
        asio::post(server_.io_, [self = shared_from_this()] { self->pump(); });
    }

    // Called for a session that waited for room: it reads again, and waits anew if reading
    // has paused once more meanwhile.
    void unpark() {
        parked_ = false;
        pump();
    }

    // Reads what the socket holds, one read per turn so that every monitor gets its share.
    void pump() {
        if (finished_)
            return;
        if (server_.readingPaused_) {
            if (!parked_) {
                parked_ = true;
                server_.park(shared_from_this());
            }
            return;
        }
        asio::error_code error;
        const std::size_t count = socket_.read_some(asio::buffer(server_.readBuffer_), error);
        if (wouldBlock(error)) {
            if (server_.stopping_)
                finish({}); // all it held has been read
            else
                waitForData();
            return;
        }
        if (error) {
            finish(error == asio::error::eof ? "monitor disconnected"
                                             : "monitor disconnected (" + error.message() + ")");
            return;
        }
        if (!consume(count))
            return;
        asio::post(server_.io_, [self = shared_from_this()] { self->pump(); });
    }

    void send(const std::string& line) { sendLines(line + "\n"); }

    // Queues the acknowledgement; those queued before the host's thread turns to them go out
    // in one write.
    void acknowledge(const std::string& recordId) {
        if (finished_)
            return;
        acknowledgements_ += kAcknowledgementKey;
        acknowledgements_ += recordId;
        acknowledgements_ += '\n';
        if (acknowledgementsPosted_)
            return;
        acknowledgementsPosted_ = true;
        asio::post(server_.io_, [self = shared_from_this()] {
            self->acknowledgementsPosted_ = false;
            self->sendLines(std::exchange(self->acknowledgements_, {}));
        });
    }

    // Ends the connection; a reason is reported as a diagnostic.
    void finish(const std::string& reason) {
        if (finished_)
            return;
        finished_ = true;
        if (!reason.empty())
            server_.diagnostics_(label_ + ": " + reason);
        asio::error_code ignored;
        socket_.close(ignored);
        server_.remove(position_);
    }

private:
    // Queues complete lines for writing. A monitor that does not read them gets no more once
    // they pile up; an acknowledgement lost that way only makes it send the record again.
    void sendLines(std::string lines) {
        if (finished_ || lines.empty())
            return;
        if (pendingBytes_ + lines.size() > kMaxPendingCommandBytes) {
            server_.diagnostics_(label_ + ": not reading; command dropped");
            return;
        }
        pendingBytes_ += lines.size();
        outgoing_.push_back(std::move(lines));
        if (outgoing_.size() == 1)
            write();
    }

    // Waiting only after a read found the socket empty: the reactor reports new data as an
    // edge, so data that was already there would not wake us.
    void waitForData() {
        waiting_ = true;
        socket_.async_wait(asio::ip::tcp::socket::wait_read,
                           [self = shared_from_this()](const asio::error_code& error) {
                               if (error == asio::error::operation_aborted)
                                   return; // closed, or drain() took over
                               self->waiting_ = false;
                               if (error)
                                   self->finish({});
                               else
                                   self->pump();
                           });
    }

    // Cuts the bytes just read into frames; false when a bad frame ended the connection.
    bool consume(std::size_t count) {
        reader_.append(std::string_view(server_.readBuffer_.data(), count));
        LogHostFrame frame;
        std::string reason;
        for (;;) {
            const auto status = reader_.next(frame, &reason);
            if (status == LogHostFrameReader::Status::NeedMore)
                return true;
            if (status == LogHostFrameReader::Status::Bad) {
                finish("bad frame (" + reason + "); closing the connection");
                return false;
            }
            lastFrame_ = std::chrono::steady_clock::now();
            framed_ = true;
            if (frame.type == kSocketFrameTypeComputerName) {
                computerName_ = std::move(frame.payload);
                server_.diagnostics_(label_ + ": computer name " + quoted(computerName_));
            } else {
                server_.deliver(LogHostRecord{std::move(frame.payload), computerName_, address_,
                                              port_, std::chrono::system_clock::now(),
                                              connection_});
            }
        }
    }

    void write() {
        asio::async_write(socket_, asio::buffer(outgoing_.front()),
                          [self = shared_from_this()](const asio::error_code& error, std::size_t) {
                              if (error)
                                  return; // reading notices the broken connection and finishes
                              self->pendingBytes_ -= self->outgoing_.front().size();
                              self->outgoing_.pop_front();
                              if (!self->outgoing_.empty())
                                  self->write();
                          });
    }

    Server& server_;
    asio::ip::tcp::socket socket_;
    std::string address_;
    std::uint16_t port_;
    std::uint64_t connection_;
    std::string label_;
    std::list<std::shared_ptr<Session>>::iterator position_;
    std::string computerName_;
    LogHostFrameReader reader_;
    std::deque<std::string> outgoing_;
    std::size_t pendingBytes_ = 0;
    std::string acknowledgements_;
    bool acknowledgementsPosted_ = false;
    std::chrono::steady_clock::time_point lastFrame_ = std::chrono::steady_clock::now();
    bool framed_ = false;
    bool waiting_ = false;
    bool parked_ = false;
    bool finished_ = false;
};

bool LogHost::Server::listen(std::string* error) {
    asio::error_code code;
    const auto address = asio::ip::make_address(options_.address, code);
    if (code)
        return failed("bad address " + options_.address + ": " + code.message(), error);
    const asio::ip::tcp::endpoint endpoint(address, options_.port);
    acceptor_.open(endpoint.protocol(), code);
    if (!code)
        acceptor_.set_option(asio::socket_base::reuse_address(true), code);
    // Set before listening so that accepted sockets inherit it and the window scale fits it.
    if (!code && options_.receiveBufferBytes > 0)
        acceptor_.set_option(
            asio::socket_base::receive_buffer_size(static_cast<int>(options_.receiveBufferBytes)),
            code);
    if (!code)
        acceptor_.bind(endpoint, code);
    if (!code)
        acceptor_.listen(asio::socket_base::max_listen_connections, code);
    if (code)
        return failed("cannot listen on " + options_.address + ":" + std::to_string(options_.port) +
                          ": " + code.message(),
                      error);
    return true;
}

void LogHost::Server::run() {
    waitForSignal();
    accept();
    sweepIdle();
    if (options_.readStandardInput) {
        asio::error_code code;
        input_.assign(::dup(STDIN_FILENO), code);
        if (!code)
            readInput();
    }
    io_.run();
    // Whatever is still open (a drain cut short) is closed here.
    while (!sessions_.empty()) {
        const auto session = sessions_.front();
        session->finish({});
    }
}

void LogHost::Server::waitForSignal() {
    signals_.async_wait([this](const asio::error_code& error, int) {
        if (error)
            return;
        beginStop();
        waitForSignal(); // a second signal ends at once
    });
}

void LogHost::Server::accept() {
    if (stopping_ || accepting_)
        return;
    accepting_ = true;
    if (sessions_.size() >= options_.maxConnections) {
        // Full: once a monitor knocks, an idle connection may make room for it; otherwise it
        // waits in the backlog and the host looks again a little later.
        acceptor_.async_wait(asio::ip::tcp::acceptor::wait_read,
                             [this](const asio::error_code& error) {
                                 accepting_ = false;
                                 if (error || stopping_)
                                     return;
                                 if (sessions_.size() < options_.maxConnections || makeRoom({})) {
                                     accept();
                                     return;
                                 }
                                 acceptRetry_.expires_after(kRoomCheck);
                                 acceptRetry_.async_wait([this](const asio::error_code& timer) {
                                     if (!timer)
                                         accept();
                                 });
                             });
        return;
    }
    acceptor_.async_accept([this](const asio::error_code& error, asio::ip::tcp::socket socket) {
        accepting_ = false;
        if (error == asio::error::operation_aborted || (error && stopping_))
            return;
        if (error) {
            if (error.message() != lastAcceptError_)
                diagnostics_("accept failed: " + error.message());
            lastAcceptError_ = error.message();
            acceptRetry_.expires_after(kAcceptRetry);
            acceptRetry_.async_wait([this](const asio::error_code& timer) {
                if (!timer)
                    accept();
            });
            return;
        }
        lastAcceptError_.clear();
        serve(std::move(socket));
        accept();
    });
}

bool LogHost::Server::makeRoom(const std::string& address) {
    if (readingPaused_)
        return false; // the connections may hold frames the host cannot take now
    const auto now = std::chrono::steady_clock::now();
    std::shared_ptr<Session> oldest;
    for (const auto& session : sessions_) {
        if ((!address.empty() && session->address() != address) ||
            now - session->lastFrame() < kEvictableAfter)
            continue;
        if (!oldest || session->lastFrame() < oldest->lastFrame())
            oldest = session;
    }
    if (!oldest)
        return false;
    ++evicted_;
    oldest->evict();
    return true;
}

void LogHost::Server::sweepIdle() {
    const auto shortest = std::min(options_.firstFrameTimeout, options_.idleTimeout);
    sweep_.expires_after(std::clamp<std::chrono::milliseconds>(
        shortest / 4, std::chrono::milliseconds(10), std::chrono::seconds(1)));
    sweep_.async_wait([this](const asio::error_code& error) {
        if (error || stopping_)
            return;
        if (!readingPaused_) {
            const auto now = std::chrono::steady_clock::now();
            std::vector<std::shared_ptr<Session>> idle;
            for (const auto& session : sessions_) {
                if (session->idleTooLong(now))
                    idle.push_back(session);
            }
            for (const auto& session : idle)
                session->finish({});
            closedIdle_ += idle.size();
        }
        // One line for all the connections a flood makes the host close.
        if (closedIdle_ + evicted_ + turnedAway_ > 0) {
            diagnostics_("closed " + std::to_string(closedIdle_) + " idle connection(s) and " +
                         std::to_string(evicted_) + " to make room; turned away " +
                         std::to_string(turnedAway_) + " beyond the limit of their address");
            closedIdle_ = evicted_ = turnedAway_ = 0;
        }
        sweepIdle();
    });
}

void LogHost::Server::serve(asio::ip::tcp::socket socket) {
    asio::error_code code;
    const auto peer = socket.remote_endpoint(code);
    const std::string address = code ? std::string("?") : peer.address().to_string();
    // One beyond its address's limit is turned away, but only after what it already sent is
    // read: the kernel has acknowledged that.
    const bool turnedAway =
        perAddress_[address] >= options_.maxConnectionsPerAddress && !makeRoom(address);
    ++perAddress_[address];
    auto session = std::make_shared<Session>(*this, std::move(socket), address,
                                             code ? 0 : peer.port(), ++lastConnection_);
    sessions_.push_back(session);
    byConnection_.emplace(session->connection(), session);
    session->start(std::prev(sessions_.end()));
    if (turnedAway) {
        ++turnedAway_;
        session->evict();
    }
}

void LogHost::Server::readInput() {
    asio::async_read_until(input_, inputBuffer_, '\n',
                           [this](const asio::error_code& error, std::size_t count) {
                               if (error)
                                   return; // end of input: nothing more to send
                               std::string line(count, '\0');
                               inputBuffer_.sgetn(line.data(), static_cast<long>(count));
                               line.pop_back(); // the newline
                               if (!line.empty()) {
                                   for (auto& session : sessions_)
                                       session->send(line);
                                   diagnostics_("sent \"" + line + "\" to " +
                                                std::to_string(sessions_.size()) + " monitor(s)");
                               }
                               readInput();
                           });
}

void LogHost::Server::beginStop() {
    if (stopping_) {
        io_.stop();
        return;
    }
    stopping_ = true;
    // Monitors still in the listen backlog may have sent records that the kernel has
    // acknowledged: they are taken in and read like the others before the acceptor closes.
    asio::error_code ignored;
    acceptor_.cancel(ignored);
    acceptor_.non_blocking(true, ignored);
    for (;;) {
        asio::error_code error;
        asio::ip::tcp::socket socket(io_);
        acceptor_.accept(socket, error);
        if (error)
            break;
        serve(std::move(socket));
    }
    acceptor_.close(ignored);
    acceptRetry_.cancel();
    sweep_.cancel();
    input_.close(ignored);
    if (sessions_.empty()) {
        io_.stop();
        return;
    }
    drainDeadline_.expires_after(options_.drainTime);
    drainDeadline_.async_wait([this](const asio::error_code& error) {
        if (error)
            return;
        diagnostics_("stopping with " + std::to_string(sessions_.size()) +
                     " connection(s) not read to their end");
        io_.stop();
    });
    // Every connection ends once a read finds it empty.
    for (const auto& session : sessions_)
        session->drain();
}

void LogHost::Server::resume() {
    readingPaused_ = false;
    for (const auto& session : sessions_)
        session->forgiveIdle();
    auto parked = std::move(parked_);
    parked_.clear();
    for (const auto& entry : parked) {
        if (auto session = entry.lock())
            session->unpark();
    }
}

void LogHost::Server::deliverAcknowledgements(
    const std::vector<LogHostAcknowledgement>& acknowledgements) {
    for (const auto& acknowledgement : acknowledgements) {
        const auto found = byConnection_.find(acknowledgement.connection);
        if (found == byConnection_.end())
            continue; // closed meanwhile: the monitor sends the record again
        if (const auto session = found->second.lock())
            session->acknowledge(acknowledgement.recordId);
    }
}

void LogHost::Server::remove(std::list<std::shared_ptr<Session>>::iterator position) {
    byConnection_.erase((*position)->connection());
    if (const auto count = perAddress_.find((*position)->address());
        count != perAddress_.end() && --count->second == 0)
        perAddress_.erase(count);
    sessions_.erase(position);
    if (stopping_) {
        if (sessions_.empty())
            io_.stop();
        return;
    }
    accept(); // a place may have come free
}

LogHost::LogHost(Options options, RecordSink records, DiagnosticSink diagnostics)
    : server_(std::make_unique<Server>(std::move(options), std::move(records),
                                       std::move(diagnostics))) {}

LogHost::~LogHost() = default;

bool LogHost::listen(std::string* error) {
    return server_->listen(error);
}
std::uint16_t LogHost::port() const {
    return server_->port();
}
void LogHost::run() {
    server_->run();
}
void LogHost::stop() {
    server_->stop();
}
void LogHost::resumeReading() {
    server_->resumeReading();
}
void LogHost::acknowledge(std::vector<LogHostAcknowledgement> acknowledgements) {
    server_->acknowledge(std::move(acknowledgements));
}

} // namespace moorline
