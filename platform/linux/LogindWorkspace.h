#pragma once

#include "platform/PollSource.h"
#include "platform/Workspace.h"
#include "platform/linux/BusConnection.h"

#include <functional>
#include <memory>
#include <string>

namespace sdbus {
class IConnection;
} // namespace sdbus

namespace moorline {

// The workspace of a system service: sleep and wake come from logind's PrepareForSleep signal
// on the system bus (true: about to sleep, false: woken up). Only signals sent by the owner of
// "org.freedesktop.login1" count, so no other client of the bus can fake a wake.
//
// The connection is serviced by its owner as a PollSource; notifications are posted from
// process(). A lost bus is connected to again with the match in place (BusConnection).
class LogindWorkspace : public Workspace, public PollSource {
public:
    static constexpr const char* kLogindName = "org.freedesktop.login1";
    static constexpr const char* kLogindPath = "/org/freedesktop/login1";
    static constexpr const char* kManagerInterface = "org.freedesktop.login1.Manager";
    static constexpr const char* kPrepareForSleep = "PrepareForSleep";

    // A connection to the system bus (DBUS_SYSTEM_BUS_ADDRESS when set) listening for the
    // signal, or nullptr with the reason in error.
    static std::unique_ptr<LogindWorkspace> connectSystemBus(std::string* error = nullptr);
    ~LogindWorkspace() override;
    LogindWorkspace(const LogindWorkspace&) = delete;
    LogindWorkspace& operator=(const LogindWorkspace&) = delete;

    NotificationCenter& notificationCenter() override { return center_; }

    int fd() const override;
    short events() const override;
    int timeoutMs() const override;
    void process() override;

private:
    LogindWorkspace();
    void subscribe();

    BusConnection connection_;
    std::unique_ptr<void, std::function<void(void*)>> match_;
    NotificationCenter center_;
};

} // namespace moorline
