#pragma once

#include "common/NotificationCenter.h"
#include "monitor/core/MainLoop.h"
#include "monitor/core/MonitorComponent.h"
#include "platform/DistributedNotificationCenter.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>

namespace moorline {

class Clock;
class MLConfigurationManager;
class MLPaths;
class MLUSBDetector;
class MLUserManager;
class ServiceManager;
class UsbHost;

// The dock monitor's top object. It creates the long-lived controllers, then drives everything
// from the main loop: once a second it reloads the settings and, while the polling gate is
// open, posts the tick's three notifications, in which the controllers do their work.
class MLProcess {
public:
    // What the process works with; the program's composition root passes the real ones.
    struct Environment {
        MLConfigurationManager& settings;
        MLPaths& paths;
        NotificationCenter& center;
        DistributedNotificationCenter& distributedCenter;
        ServiceManager& serviceManager;
        UsbHost& usbHost;
        MLUSBDetector& usbDetector;
        MLUserManager& userManager;
        Clock& clock;
    };

    // How the controllers come into being, called once each during start-up in this order.
    struct Factories {
        std::function<std::unique_ptr<MonitorComponent>()> busProbeController;
        std::function<std::unique_ptr<MonitorComponent>()> peripheralController;
        std::function<void()> startLogRecorder; // starts the shared recorder's writing
        // Creates the log upload client and starts its status updates.
        std::function<std::unique_ptr<MonitorComponent>()> socketManager;
    };

    using RandomSource = std::function<std::uint32_t()>;

    MLProcess(Environment environment, Factories factories, RandomSource random = {});
    ~MLProcess();
    MLProcess(const MLProcess&) = delete;
    MLProcess& operator=(const MLProcess&) = delete;

    // Start-up, then the endless loop; returns only if the loop is stopped.
    void run();
    // The start-up steps alone (run does them first).
    void start();
    // One tick's work after the wait: reload, draw the number, post while polling, decide.
    void tick();

    // The exit request, from root or a member of the group moorline (the distributed center
    // drops anyone else's): stops the monitor's own job, which ends the process.
    void exitNotificationAction(const Notification& notification);

    MainLoop& mainLoop() { return loop_; }
    bool keepDoing() const { return keepDoing_; }
    std::uint32_t refreshingIdentifier() const { return refreshingIdentifier_; }

    MonitorComponent* busProbeController() const { return busProbeController_.get(); }
    void setBusProbeController(std::unique_ptr<MonitorComponent> controller);
    MonitorComponent* peripheralController() const { return peripheralController_.get(); }
    void setPeripheralController(std::unique_ptr<MonitorComponent> controller);
    MonitorComponent* socketManager() const { return socketManager_.get(); }
    void setSocketManager(std::unique_ptr<MonitorComponent> manager);

private:
    void post(const char* name);

    Environment env_;
    Factories factories_;
    RandomSource random_;
    MainLoop loop_;
    std::uint32_t refreshingIdentifier_ = 0;
    bool keepDoing_ = true;
    std::unique_ptr<MonitorComponent> busProbeController_;
    std::unique_ptr<MonitorComponent> peripheralController_;
    std::unique_ptr<MonitorComponent> socketManager_;
    std::optional<DistributedNotificationCenter::Token> exitToken_;
};

} // namespace moorline
