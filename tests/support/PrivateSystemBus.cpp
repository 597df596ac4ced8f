/*
 * Runs a dbus-daemon of its own and points DBUS_SYSTEM_BUS_ADDRESS at it for the life of the
 * object, so programs that inherit the environment reach this bus as the system bus. Both
 * constructors choose a policy and hand it to start(), which writes the configuration, launches
 * the daemon, reads the address it prints and only then changes the environment. The destructor
 * undoes these steps. The two free functions ask whichever bus the variable names at that moment.
 */
#include "tests/support/PrivateSystemBus.h"

#include "tests/support/RunProgram.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <poll.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace moorline::test {

namespace {

constexpr const char* kVariable = "DBUS_SYSTEM_BUS_ADDRESS";

constexpr const char* kPermissivePolicy = R"(
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_type="method_call"/>
    <allow send_type="signal"/>
    <allow send_type="method_return"/>
    <allow send_type="error"/>
    <allow receive_type="method_call"/>
    <allow receive_type="signal"/>
    <allow receive_type="method_return"/>
    <allow receive_type="error"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
)";

// The default policy of Debian's /usr/share/dbus-1/system.conf.
constexpr const char* kSystemPolicy = R"(
  <policy context="default">
    <allow user="*"/>
    <deny own="*"/>
    <deny send_type="method_call"/>
    <allow send_type="signal"/>
    <allow send_requested_reply="true" send_type="method_return"/>
    <allow send_requested_reply="true" send_type="error"/>
    <allow receive_type="method_call"/>
    <allow receive_type="method_return"/>
    <allow receive_type="error"/>
    <allow receive_type="signal"/>
    <allow send_destination="org.freedesktop.DBus" send_interface="org.freedesktop.DBus"/>
    <allow send_destination="org.freedesktop.DBus"
           send_interface="org.freedesktop.DBus.Introspectable"/>
    <allow send_destination="org.freedesktop.DBus"
           send_interface="org.freedesktop.DBus.Properties"/>
  </policy>
)";

// The policy is pasted in as raw XML, so it may hold several elements, such as a policy block
// followed by include lines. With EXTERNAL a client is identified by its socket credentials.
std::string configuration(const std::string& socketPath, const std::string& policy) {
    return R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <listen>unix:path=)" +
           socketPath + R"(</listen>
  <auth>EXTERNAL</auth>)" +
           policy + "</busconfig>\n";
}

// The first line the daemon prints (its address), waiting at most the given time.
std::string readLine(int fd, std::chrono::milliseconds limit, std::string* error) {
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // One read may return part of the line or more than it, so bytes are gathered until a newline
    // shows up.
    while (text.find('\n') == std::string::npos) {
        // The remaining time is worked out afresh on each round, so interrupted polls and partial
        // reads do not start the limit again.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            *error = "dbus-daemon did not print its address in time";
            return {};
        }
        pollfd p{fd, POLLIN, 0};
        const int rc = ::poll(&p, 1, static_cast<int>(left.count()));
        if (rc < 0 && errno == EINTR)
            continue;
        // A timeout goes back to the top, where the spent deadline sets the error.
        if (rc <= 0)
            continue;
        char buffer[512];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) {
            *error = "dbus-daemon exited before printing its address";
            return {};
        }
        text.append(buffer, static_cast<size_t>(n));
    }
    return text.substr(0, text.find('\n'));
}

} // namespace

PrivateSystemBus::PrivateSystemBus() {
    start(kPermissivePolicy);
}

PrivateSystemBus::PrivateSystemBus(const std::vector<std::string>& policyFiles) {
    // Later rules win in a D-Bus policy, so the included files come after the restrictive default
    // and can grant what it denies.
    std::string policy = kSystemPolicy;
    for (const auto& file : policyFiles)
        policy += "  <include>" + file + "</include>\n";
    // The socket lives in this directory; other users must be able to reach it.
    if (::chmod(dir_.path().c_str(), 0755) != 0) {
        error_ = "cannot open the bus directory to other users";
        return;
    }
    start(policy);
}

void PrivateSystemBus::start(const std::string& policy) {
    const std::string config =
        dir_.writeFile("bus.conf", configuration(dir_ / "system_bus_socket", policy));
    ChildProcess::Options options;
    options.path = "dbus-daemon";
    options.searchPath = true;
    options.arguments = {"--config-file=" + config, "--nofork", "--nopidfile", "--print-address=1"};
    options.captureOutput = true;
    daemon_ = ChildProcess::start(options, &error_);
    if (!daemon_)
        return;
    address_ = readLine(daemon_->outputFd(), std::chrono::seconds(20), &error_);
    // With address_ left empty, the destructor knows that the environment was not changed.
    if (address_.empty()) {
        daemon_.reset();
        return;
    }
    if (const char* previous = std::getenv(kVariable))
        previousAddress_ = previous;
    ::setenv(kVariable, address_.c_str(), 1);
}

PrivateSystemBus::~PrivateSystemBus() {
    // The variable is restored before the daemon ends; one that was unset before is removed rather
    // than set to an empty text.
    if (!address_.empty()) {
        if (previousAddress_)
            ::setenv(kVariable, previousAddress_->c_str(), 1);
        else
            ::unsetenv(kVariable);
    }
    if (daemon_) {
        daemon_->terminate();
        daemon_->wait();
    }
}

bool busNameOwned(const std::string& name) {
    // dbus-send finds the bus through the inherited variable, and the answer to NameHasOwner is
    // printed as "boolean true" or "boolean false".
    const auto result =
        runProgram("dbus-send", {"--system", "--print-reply", "--dest=org.freedesktop.DBus",
                                 "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
                                 "string:" + name});
    return result.output.find("boolean true") != std::string::npos;
}

bool waitForBusName(const std::string& name) {
    // 200 attempts with 50 ms after each make at least 10 seconds; the time dbus-send itself takes
    // comes on top.
    for (int attempt = 0; attempt < 200; ++attempt) {
        if (busNameOwned(name))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

} // namespace moorline::test
