#pragma once

#include "common/ChildProcess.h"
#include "tests/support/TempDir.h"

#include <optional>
#include <string>

namespace moorline::test {

// A private dbus-daemon that lets everyone own any name and send and receive anything. While it
// lives, DBUS_SYSTEM_BUS_ADDRESS points at it, in this process and in every child started
// afterwards; the destructor stops the daemon and restores the variable.
class PrivateSystemBus {
public:
    PrivateSystemBus();
    ~PrivateSystemBus();
    PrivateSystemBus(const PrivateSystemBus&) = delete;
    PrivateSystemBus& operator=(const PrivateSystemBus&) = delete;

    bool started() const { return !address_.empty(); }
    // Lets processes of every user reach the bus (its socket lives in a private directory),
    // for tests that post as another user.
    bool openToOtherUsers();
    const std::string& address() const { return address_; }
    const std::string& error() const { return error_; }

private:
    TempDir dir_;
    std::optional<ChildProcess> daemon_;
    std::string address_;
    std::string error_;
    std::optional<std::string> previousAddress_;
};

} // namespace moorline::test
