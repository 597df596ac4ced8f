#include "tools/loghost/LogHost.h"

#include "common/Json.h"
#include "monitor/eventlog/SocketData.h"
#include "tools/loghost/LogHostFrameReader.h"

#include <asio.hpp>

#include <array>
#include <deque>
#include <list>
#include <unistd.h>

namespace moorline {

namespace {

// Command bytes waiting for one monitor beyond which further commands to it are dropped: a
// monitor that never reads must not grow the host without end.
constexpr std::size_t kMaxPendingCommandBytes = 1024 * 1024;

} // namespace

std::string LogHost::recordLine(const std::string& payload, const std::string& computerName,
                                const std::string& address) {
    Json line = Json::object();
    line["address"] = address;
    line["computerName"] = computerName;
    Json record = Json::parse(payload, nullptr, false);
    line["record"] = record.is_discarded() ? Json(payload) : std::move(record);
    return line.dump(-1, ' ', false, Json::error_handler_t::replace);
}

class LogHost::Server {
public:
    Server(Options options, LineSink records, DiagnosticSink diagnostics)
        : options_(std::move(options)), records_(std::move(records)),
          diagnostics_(std::move(diagnostics)), acceptor_(io_), input_(io_),
          signals_(io_, SIGINT, SIGTERM) {}

    bool listen(std::string* error) {
        asio::error_code code;
        const auto address = asio::ip::make_address(options_.address, code);
        if (code)
            return failed("bad address " + options_.address + ": " + code.message(), error);
        const asio::ip::tcp::endpoint endpoint(address, options_.port);
        acceptor_.open(endpoint.protocol(), code);
        if (!code)
            acceptor_.set_option(asio::socket_base::reuse_address(true), code);
        if (!code)
            acceptor_.bind(endpoint, code);
        if (!code)
            acceptor_.listen(asio::socket_base::max_listen_connections, code);
        if (code)
            return failed("cannot listen on " + options_.address + ":" +
                              std::to_string(options_.port) + ": " + code.message(),
                          error);
        return true;
    }

    std::uint16_t port() const {
        asio::error_code code;
        return acceptor_.local_endpoint(code).port();
    }

    void run() {
        signals_.async_wait([this](const asio::error_code&, int) { io_.stop(); });
        accept();
        if (options_.readStandardInput) {
            asio::error_code code;
            input_.assign(::dup(STDIN_FILENO), code);
            if (!code)
                readInput();
        }
        io_.run();
    }

private:
    class Session : public std::enable_shared_from_this<Session> {
    public:
        Session(Server& server, asio::ip::tcp::socket socket, std::string address)
            : server_(server), socket_(std::move(socket)), address_(std::move(address)) {}

        const std::string& address() const { return address_; }

        void start() {
            server_.diagnostics_(address_ + ": monitor connected");
            for (const auto& command : server_.options_.initialCommands)
                send(command);
            read();
        }

        void send(const std::string& line) {
            if (pendingBytes_ + line.size() + 1 > kMaxPendingCommandBytes) {
                server_.diagnostics_(address_ + ": not reading; command dropped");
                return;
            }
            pendingBytes_ += line.size() + 1;
            outgoing_.push_back(line + "\n");
            if (outgoing_.size() == 1)
                write();
        }

        void close() {
            asio::error_code ignored;
            socket_.close(ignored);
        }

    private:
        void read() {
            socket_.async_read_some(
                asio::buffer(buffer_),
                [self = shared_from_this()](const asio::error_code& error, std::size_t count) {
                    self->didRead(error, count);
                });
        }

        void didRead(const asio::error_code& error, std::size_t count) {
            if (error) {
                if (error != asio::error::operation_aborted)
                    server_.diagnostics_(address_ + ": monitor disconnected (" + error.message() +
                                         ")");
                finish();
                return;
            }
            reader_.append(std::string_view(buffer_.data(), count));
            LogHostFrame frame;
            std::string reason;
            for (;;) {
                const auto status = reader_.next(frame, &reason);
                if (status == LogHostFrameReader::Status::NeedMore)
                    break;
                if (status == LogHostFrameReader::Status::Bad) {
                    server_.diagnostics_(address_ + ": bad frame (" + reason +
                                         "); closing the connection");
                    finish();
                    return;
                }
                if (frame.type == kSocketFrameTypeComputerName) {
                    computerName_ = frame.payload;
                    server_.diagnostics_(address_ + ": computer name \"" + computerName_ + "\"");
                } else {
                    server_.records_(recordLine(frame.payload, computerName_, address_));
                }
            }
            read();
        }

        void write() {
            asio::async_write(
                socket_, asio::buffer(outgoing_.front()),
                [self = shared_from_this()](const asio::error_code& error, std::size_t) {
                    if (error)
                        return; // the read side notices and finishes
                    self->pendingBytes_ -= self->outgoing_.front().size();
                    self->outgoing_.pop_front();
                    if (!self->outgoing_.empty())
                        self->write();
                });
        }

        void finish() {
            close();
            server_.sessions_.remove(shared_from_this());
        }

        Server& server_;
        asio::ip::tcp::socket socket_;
        std::string address_;
        std::string computerName_;
        std::array<char, 16384> buffer_{};
        LogHostFrameReader reader_;
        std::deque<std::string> outgoing_;
        std::size_t pendingBytes_ = 0;
    };

    static bool failed(const std::string& reason, std::string* error) {
        if (error)
            *error = reason;
        return false;
    }

    void accept() {
        acceptor_.async_accept([this](const asio::error_code& error, asio::ip::tcp::socket socket) {
            if (error) {
                if (error != asio::error::operation_aborted)
                    diagnostics_("accept failed: " + error.message());
                if (error == asio::error::operation_aborted)
                    return;
            } else {
                asio::error_code code;
                const auto peer = socket.remote_endpoint(code);
                const std::string address =
                    code ? std::string("?")
                         : peer.address().to_string() + ":" + std::to_string(peer.port());
                auto session = std::make_shared<Session>(*this, std::move(socket), address);
                sessions_.push_back(session);
                session->start();
            }
            accept();
        });
    }

    void readInput() {
        asio::async_read_until(
            input_, inputBuffer_, '\n', [this](const asio::error_code& error, std::size_t count) {
                if (error)
                    return; // end of input: nothing more to send
                std::string line(count, '\0');
                inputBuffer_.sgetn(line.data(), static_cast<long>(count));
                line.pop_back(); // the newline
                if (!line.empty()) {
                    for (auto& session : sessions_)
                        session->send(line);
                    diagnostics_("sent \"" + line + "\" to " + std::to_string(sessions_.size()) +
                                 " monitor(s)");
                }
                readInput();
            });
    }

    Options options_;
    LineSink records_;
    DiagnosticSink diagnostics_;
    asio::io_context io_;
    asio::ip::tcp::acceptor acceptor_;
    asio::posix::stream_descriptor input_;
    asio::streambuf inputBuffer_{64 * 1024};
    asio::signal_set signals_;
    std::list<std::shared_ptr<Session>> sessions_;
};

LogHost::LogHost(Options options, LineSink records, DiagnosticSink diagnostics)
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

} // namespace moorline
