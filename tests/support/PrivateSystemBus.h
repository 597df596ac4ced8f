#pragma once

#include "common/ChildProcess.h"
#include "tests/support/TempDir.h"

#include <optional>
#include <string>
#include <vector>

namespace moorline::test {

// A private dbus-daemon that lets everyone own any name and send and receive anything. While it
// lives, DBUS_SYSTEM_BUS_ADDRESS points at it, in this process and in every child started
// afterwards; the destructor stops the daemon and restores the variable.
class PrivateSystemBus {
public:
    PrivateSystemBus();
    // Instead a bus that enforces the default policy of Debian's system bus (nobody may own a
    // name or call a method unless a policy allows it) together with the given policy files,
    // open to every user of the machine: for tests of who may do what.
    explicit PrivateSystemBus(const std::vector<std::string>& policyFiles);
    ~PrivateSystemBus();
    PrivateSystemBus(const PrivateSystemBus&) = delete;
    PrivateSystemBus& operator=(const PrivateSystemBus&) = delete;

    bool started() const { return !address_.empty(); }
    const std::string& address() const { return address_; }
    const std::string& error() const { return error_; }

private:
    void start(const std::string& policy);

    TempDir dir_;
    std::optional<ChildProcess> daemon_;
    std::string address_;
    std::string error_;
    std::optional<std::string> previousAddress_;
};

// Whether a connection owns name on the system bus (DBUS_SYSTEM_BUS_ADDRESS).
bool busNameOwned(const std::string& name);
// Waits a bounded time (10 s) for a program that is starting to own name.
bool waitForBusName(const std::string& name);

} // namespace moorline::test
