/*
 * Runs a temporary PostgreSQL cluster through the server's own command-line tools. start creates
 * the cluster once and launches it, stop ends it but keeps the data, and a later start continues
 * on the same data. These steps and psql go through run, which switches to another user when the
 * tests run as root. The running_ flag follows the successful starts and stops made here, not the
 * server process itself.
 */
#include "tests/support/PostgresServer.h"

#include "common/ChildProcess.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <unistd.h>

namespace moorline::test {

namespace {

// The newest PostgreSQL server programs installed the Debian way.
std::string serverBinaries() {
    std::vector<std::string> found;
    std::error_code ec;
    // With the error code, a missing directory gives an empty loop instead of an exception; the
    // empty result is then reported by run.
    for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", ec)) {
        if (std::filesystem::exists(entry.path() / "bin" / "initdb"))
            found.push_back((entry.path() / "bin").string());
    }
    // Shorter paths sort first and equal lengths compare as text, so 15 comes before 16, and 100
    // would come after both, where plain text order puts it first.
    std::sort(found.begin(), found.end(), [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    return found.empty() ? std::string() : found.back();
}

// Null means that the tools run as the current user. The entry lies in static storage that a later
// lookup may overwrite, so callers use it at once.
const passwd* serverUser() {
    return ::geteuid() == 0 ? ::getpwnam("nobody") : nullptr;
}

} // namespace

// The directory must change hands before initdb, which creates the data directory in it as that
// user. Without root, ownedByServer_ keeps its default of true.
PostgresServer::PostgresServer(Options options) : options_(options), binaries_(serverBinaries()) {
    if (const passwd* user = serverUser())
        ownedByServer_ = ::chown(directory_.path().c_str(), user->pw_uid, user->pw_gid) == 0;
}

// Runs before directory_ is destroyed, so the server is stopped while its files still exist.
PostgresServer::~PostgresServer() {
    if (running_)
        stop("immediate");
}

bool PostgresServer::run(const std::string& tool, const std::vector<std::string>& arguments,
                         std::string* output, std::string* error) const {
    if (binaries_.empty()) {
        if (error)
            *error = "PostgreSQL is not installed (no /usr/lib/postgresql/*/bin/initdb)";
        return false;
    }
    ChildProcess::Options options;
    options.arguments = arguments;
    options.path = binaries_ + "/" + tool;
    if (const passwd* user = serverUser()) {
        const std::string uid = std::to_string(user->pw_uid), gid = std::to_string(user->pw_gid);
        // Turns "initdb -D x" into "setpriv --reuid=N --regid=N --clear-groups -- <bin>/initdb -D
        // x". The tool's path has to be copied into the arguments before options.path is replaced.
        options.arguments.insert(options.arguments.begin(), {"--reuid=" + uid, "--regid=" + gid,
                                                             "--clear-groups", "--", options.path});
        options.path = "setpriv";
        options.searchPath = true;
    }
    options.captureOutput = true;
    options.captureError = true;
    const auto result = ChildProcess::run(options);
    if (output)
        *output = result.output;
    if (result.exitStatus != 0 && error)
        *error = tool + " failed: " + result.startError + result.error + result.output;
    return result.exitStatus == 0;
}

bool PostgresServer::start(std::string* error) {
    if (!ownedByServer_) {
        if (error)
            *error = "cannot give " + directory_.path() + " to the user nobody";
        return false;
    }
    const std::string data = directory_ / "data";
    if (!created_) {
        if (!run("initdb",
                 {"-D", data, "-U", "moorline", "-A", "trust", "-E", "UTF8", "--locale=C",
                  "--no-sync"},
                 nullptr, error))
            return false;
        created_ = true;
    }
    // The empty listen_addresses turns TCP off. The port then only names the socket file, so every
    // server can use 5432 in its own directory.
    std::string settings =
        "-c listen_addresses='' -c unix_socket_directories=" + directory_.path() +
        " -c port=5432 -c max_connections=40";
    if (!options_.durable)
        settings += " -c fsync=off -c full_page_writes=off";
    // -w returns once the server accepts connections, so callers can connect right after start. -l
    // sends the server's output to a file, so it does not hold on to the pipes captured by run.
    if (!run("pg_ctl",
             {"-D", data, "-l", directory_ / "server.log", "-o", settings, "-w", "-s", "start"},
             nullptr, error))
        return false;
    running_ = true;
    return true;
}

bool PostgresServer::stop(const std::string& mode, std::string* error) {
    if (!running_)
        return true;
    // After a failed stop running_ stays true, and the destructor tries once more.
    if (!run("pg_ctl", {"-D", directory_ / "data", "-m", mode, "-w", "-s", "stop"}, nullptr, error))
        return false;
    running_ = false;
    return true;
}

pid_t PostgresServer::serverPid() const {
    if (!running_)
        return -1;
    // The first line of postmaster.pid is the main process's id; if the file cannot be opened, pid
    // stays -1.
    std::ifstream file(directory_ / "data/postmaster.pid");
    pid_t pid = -1;
    file >> pid;
    return pid;
}

std::string PostgresServer::conninfo(const std::string& database) const {
    // libpq takes a host that begins with a slash as the directory of the socket.
    return "host=" + directory_.path() + " port=5432 user=moorline dbname=" + database;
}

std::optional<std::string> PostgresServer::psql(const std::string& sql, const std::string& database,
                                                std::string* error) const {
    std::string output;
    // -X skips the user's psqlrc, which could change the output; "SELECT 1" gives "1\n".
    if (!run("psql",
             {"-X", "-q", "-A", "-t", "-v", "ON_ERROR_STOP=1", "-d", conninfo(database), "-c", sql},
             &output, error))
        return std::nullopt;
    return output;
}

} // namespace moorline::test
