#pragma once

#include "platform/PollSource.h"
#include "platform/RunningApplications.h"
#include "platform/linux/BusConnection.h"

#include <functional>
#include <memory>
#include <string>

namespace sdbus {
class IConnection;
class IObject;
class IProxy;
} // namespace sdbus

namespace moorline {

// A program's presence on a D-Bus bus: it owns its bundle identifier as a well-known name, so
// "is it running" is "is the name owned" and its process is the name owner's, and it answers
// the Quit method that asks it to end. The monitor lives on the system bus (whose policy lets
// only root own its name), the tray application on the user's session bus.
//
// The connection is serviced by its owner's event loop as a PollSource; the quit handler runs
// from process(). A system bus connection that is lost is made again (BusConnection), with the
// Quit method and the name in place again; a session bus that ends is the end of the desktop
// session, which the presence handler hears of.
class ApplicationBusName : public RunningApplications, public PollSource {
public:
    static constexpr const char* kObjectPath = "/com/varnholt/Moorline/Application";
    static constexpr const char* kInterface = "com.varnholt.Moorline.Application";
    static constexpr const char* kQuitMethod = "Quit";

    enum class Bus { System, Session };

    // A connection to the bus (DBUS_SYSTEM_BUS_ADDRESS / DBUS_SESSION_BUS_ADDRESS when set), or
    // nullptr with the reason in error.
    static std::unique_ptr<ApplicationBusName> connect(Bus bus, std::string* error = nullptr);
    // A system bus connection owning name, or nullptr with the reason in error (no bus, or the
    // name is taken or refused).
    static std::unique_ptr<ApplicationBusName> ownOnSystemBus(const std::string& name,
                                                              std::function<void()> onQuit,
                                                              std::string* error = nullptr);
    ~ApplicationBusName() override;
    ApplicationBusName(const ApplicationBusName&) = delete;
    ApplicationBusName& operator=(const ApplicationBusName&) = delete;

    // The name owner's process, when the name is owned.
    std::vector<pid_t> processIdentifiers(const std::string& bundleIdentifier) override;
    // Answers Quit and owns the name (never queued behind another owner).
    bool registerApplication(const std::string& bundleIdentifier, std::function<void()> onQuit,
                             std::string* error = nullptr) override;
    // Sends Quit to the name's owner without waiting for its answer; true once the bus has
    // routed it (the owner ends in its own time, after it has restored what it changed).
    bool requestQuit(const std::string& bundleIdentifier) override;

    // The connection that owns the name, for other objects the program shows at its name;
    // throws sdbus::Error while the bus is away.
    sdbus::IConnection& connection() { return *connection_; }
    // Told when the bus is lost (false: release the objects made on connection()) and when the
    // name is owned again on a new connection (true).
    void setPresenceHandler(std::function<void(bool connected)> handler) {
        connection_.setPresenceHandler(std::move(handler));
    }

    int fd() const override;
    short events() const override;
    int timeoutMs() const override;
    void process() override;

private:
    explicit ApplicationBusName(Bus bus);
    void attach();
    void detach();
    void registerOnConnection();

    BusConnection connection_;
    std::unique_ptr<sdbus::IProxy> bus_; // the bus itself (org.freedesktop.DBus)
    std::unique_ptr<sdbus::IObject> object_;
    std::function<void()> onQuit_;
    std::string name_; // owned once registerApplication() succeeded
};

} // namespace moorline
