#pragma once

#include "common/ChildProcess.h"
#include "tests/support/TempDir.h"

#include <optional>
#include <string>
#include <vector>

namespace moorline::test {

// A private dbus-daemon that lets everyone own any name and send and receive anything. While it
// lives, DBUS_SYSTEM_BUS_ADDRESS (or DBUS_SESSION_BUS_ADDRESS) points at it, in this process and
// in every child started afterwards; the destructor stops the daemon and restores the variable.
class PrivateBus {
public:
    enum class Kind { System, Session };

    explicit PrivateBus(Kind kind);
    // A bus that enforces the default policy of Debian's system bus (nobody may own a name or
    // call a method unless a policy allows it) together with the given policy files, open to
    // every user of the machine: for tests of who may do what.
    PrivateBus(Kind kind, const std::vector<std::string>& policyFiles);
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool started() const { return !address_.empty(); }
    // Ends the daemon as a restart of the bus would (its clients lose their connections); the
    // address stays set.
    void stop();
    // A new daemon at the same address and with the same policy, after stop().
    bool restart();
    // Lets processes of every user reach the bus (its socket lives in a private directory),
    // for tests that post as another user.
    bool openToOtherUsers();
    const std::string& address() const { return address_; }
    const std::string& error() const { return error_; }

private:
    bool start(const std::string& policy);

    const char* variable_;
    TempDir dir_;
    std::string policy_;
    std::optional<ChildProcess> daemon_;
    std::string address_;
    std::string error_;
    std::optional<std::string> previousAddress_;
};

// The system bus of a test.
class PrivateSystemBus : public PrivateBus {
public:
    PrivateSystemBus() : PrivateBus(Kind::System) {}
    explicit PrivateSystemBus(const std::vector<std::string>& policyFiles)
        : PrivateBus(Kind::System, policyFiles) {}
};

// The desktop session's bus of a test.
class PrivateSessionBus : public PrivateBus {
public:
    PrivateSessionBus() : PrivateBus(Kind::Session) {}
};

// Whether a connection owns name on the system bus (DBUS_SYSTEM_BUS_ADDRESS).
bool busNameOwned(const std::string& name);
// Waits a bounded time (10 s) for a program that is starting to own name.
bool waitForBusName(const std::string& name);

} // namespace moorline::test
