#pragma once

#include "platform/PollSource.h"

#include <functional>
#include <memory>
#include <string>

namespace sdbus {
class IConnection;
class IObject;
} // namespace sdbus

namespace moorline {

// The program's presence on the system bus: it owns its bundle identifier as a well-known
// name, so "is it running" is "is the name owned", and answers the Quit method that asks it to
// end. The bus policy lets only root own the monitor's name and anyone call Quit on it.
//
// The connection is serviced by the main loop as a PollSource; the quit handler runs from
// process(), between ticks.
class ApplicationBusName : public PollSource {
public:
    static constexpr const char* kObjectPath = "/com/varnholt/Moorline/Application";
    static constexpr const char* kInterface = "com.varnholt.Moorline.Application";
    static constexpr const char* kQuitMethod = "Quit";

    // A system bus connection (DBUS_SYSTEM_BUS_ADDRESS when set) owning name, or nullptr with
    // the reason in error (no bus, or the name is taken or refused).
    static std::unique_ptr<ApplicationBusName> ownOnSystemBus(const std::string& name,
                                                              std::function<void()> onQuit,
                                                              std::string* error = nullptr);
    ~ApplicationBusName() override;
    ApplicationBusName(const ApplicationBusName&) = delete;
    ApplicationBusName& operator=(const ApplicationBusName&) = delete;

    // The connection that owns the name, for other objects the program shows at its name.
    sdbus::IConnection& connection() { return *connection_; }

    int fd() const override;
    short events() const override;
    int timeoutMs() const override;
    void process() override;

private:
    ApplicationBusName(std::unique_ptr<sdbus::IConnection> connection,
                       std::function<void()> onQuit);

    std::unique_ptr<sdbus::IConnection> connection_;
    std::unique_ptr<sdbus::IObject> object_;
    std::function<void()> onQuit_;
};

} // namespace moorline
