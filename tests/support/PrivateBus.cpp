/*
 * Runs a dbus-daemon on a socket in a temporary directory and points the bus address variable at
 * it. The constructors choose a policy and call start, which writes the configuration, launches
 * the daemon and waits until it listens. A failure in a constructor shows in started() and
 * error(), not as an exception thrown here. address_ is set by the first successful start and
 * stays set, which is how later starts and the destructor know that the environment was changed.
 * The functions at the end query the system bus through dbus-send.
 */
#include "tests/support/PrivateBus.h"

#include "tests/support/OutputWatcher.h"
#include "tests/support/RunProgram.h"

#include <chrono>
#include <cstdlib>
#include <sys/stat.h>
#include <thread>

namespace moorline::test {

namespace {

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

// policy is inserted as it is, so it must consist of complete busconfig elements. EXTERNAL
// authentication identifies a client by the user id of its socket connection, which is what rules
// about users rest on.
std::string configuration(const std::string& socketPath, const std::string& policy) {
    return R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <listen>unix:path=)" +
           socketPath + R"(</listen>
  <auth>EXTERNAL</auth>)" +
           policy + "</busconfig>\n";
}

} // namespace

PrivateBus::PrivateBus(Kind kind)
    : variable_(kind == Kind::System ? "DBUS_SYSTEM_BUS_ADDRESS" : "DBUS_SESSION_BUS_ADDRESS") {
    start(kPermissivePolicy);
}

PrivateBus::PrivateBus(Kind kind, const std::vector<std::string>& policyFiles)
    : variable_(kind == Kind::System ? "DBUS_SYSTEM_BUS_ADDRESS" : "DBUS_SESSION_BUS_ADDRESS") {
    std::string policy = kSystemPolicy;
    // The last matching rule wins in a D-Bus policy, so the files come after the default rules in
    // order to allow what those deny.
    for (const auto& file : policyFiles)
        policy += "  <include>" + file + "</include>\n";
    // Done before the daemon starts; on failure none is started and started() stays false.
    if (!openToOtherUsers()) {
        error_ = "cannot open the bus directory to other users";
        return;
    }
    start(policy);
}

bool PrivateBus::start(const std::string& policy) {
    policy_ = policy;
    const std::string config =
        dir_.writeFile("bus.conf", configuration(dir_ / "bus_socket", policy));
    ChildProcess::Options options;
    options.path = "dbus-daemon";
    options.searchPath = true;
    options.arguments = {"--config-file=" + config, "--nofork", "--nopidfile", "--print-address=1"};
    options.captureOutput = true;
    daemon_ = ChildProcess::start(options, &error_);
    if (!daemon_)
        return false;
    // The first line the daemon prints is its address, once it listens.
    OutputWatcher output(daemon_->outputFd());
    // The line itself is not used, only its arrival: from then on clients can connect.
    const auto result = output.waitFor("\n", std::chrono::seconds(20));
    if (result != OutputWatcher::Result::Found) {
        error_ = result == OutputWatcher::Result::TimedOut
                     ? "dbus-daemon did not print its address in time"
                     : "dbus-daemon exited before printing its address";
        daemon_.reset();
        return false;
    }
    // Stops a restart from saving this bus's own address as the previous one, which the destructor
    // would then put back after the daemon has gone.
    if (!address_.empty())
        return true; // started again
    // Without the daemon's guid, so that clients can reach a daemon started again there.
    address_ = "unix:path=" + (dir_ / "bus_socket");
    if (const char* previous = std::getenv(variable_))
        previousAddress_ = previous;
    ::setenv(variable_, address_.c_str(), 1);
    return true;
}

// Waits for the old daemon to end, so that a following start does not meet it at the same socket
// path. Does nothing when no daemon is running.
void PrivateBus::stop() {
    if (daemon_) {
        daemon_->terminate();
        daemon_->wait();
        daemon_.reset();
    }
}

// start receives a reference to policy_ and assigns it to policy_ itself, which std::string
// allows. If the new daemon fails, started() remains true because the address is kept, so the
// result here is the one to check.
bool PrivateBus::restart() {
    stop();
    return start(policy_);
}

bool PrivateBus::openToOtherUsers() {
    // 0755 lets other users enter the directory and reach the socket, but not create or remove
    // files in it.
    return ::chmod(dir_.path().c_str(), 0755) == 0;
}

PrivateBus::~PrivateBus() {
    // Only a bus that changed the variable restores it, and a variable that was unset becomes
    // unset again rather than empty. Two buses of the same kind must be destroyed in reverse order
    // of creation, or the older address comes back last.
    if (!address_.empty()) {
        if (previousAddress_)
            ::setenv(variable_, previousAddress_->c_str(), 1);
        else
            ::unsetenv(variable_);
    }
    if (daemon_) {
        daemon_->terminate();
        daemon_->wait();
    }
}

bool busNameOwned(const std::string& name) {
    const auto result =
        runProgram("dbus-send", {"--system", "--print-reply", "--dest=org.freedesktop.DBus",
                                 "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
                                 "string:" + name});
    // Any failure, such as no bus at the address, lacks this text too and so counts as not owned.
    return result.output.find("boolean true") != std::string::npos;
}

bool waitForBusName(const std::string& name) {
    // 200 pauses of 50 ms make 10 s, to which the run time of each dbus-send is added.
    for (int attempt = 0; attempt < 200; ++attempt) {
        if (busNameOwned(name))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

} // namespace moorline::test
