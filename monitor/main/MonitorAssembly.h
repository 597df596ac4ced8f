#pragma once

#include "monitor/core/MLProcess.h"
#include "monitor/core/MonitorComponent.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace moorline {

class BusProbeController;
class Clock;
class ConsoleUsers;
class DisplayRegistry;
class DistributedNotificationCenter;
class MLConfigurationManager;
class MLPaths;
class MLPeripheralDetector;
class MonitorStatusCollector;
class NetworkTools;
class ServiceManager;
class StatusPublisher;
class SystemInfo;
class UsbHost;
class UserDefaults;
class Workspace;

// The dock monitor put together from its ports: the top object with the dock session
// controller, the peripheral detector's owner, the shared event log recorder and (when a
// factory is given) the log upload client, all on the process's shared instances and the
// default notification center. The program and the simulator differ only in the ports they
// pass.
class MonitorAssembly {
public:
    struct Ports {
        MLConfigurationManager& settings;
        MLPaths& paths;
        DistributedNotificationCenter& distributedCenter;
        ServiceManager& serviceManager;
        UsbHost& usbHost;
        NetworkTools& networkTools;
        DisplayRegistry& displays;
        Workspace& workspace;
        UserDefaults& userDefaults;
        ConsoleUsers& consoleUsers;
        SystemInfo& systemInfo;
        Clock& clock;
    };
    using ComponentFactory = std::function<std::unique_ptr<MonitorComponent>()>;

    // Builds nothing yet: the controllers come into being in start(), in the start-up order.
    // Without a socketManager factory the monitor has no log upload client.
    explicit MonitorAssembly(Ports ports, ComponentFactory socketManager = {});

    // The monitor's log upload client, for the socketManager factory: it uploads to the log
    // host of the settings and posts its settings announcements from the main loop.
    ComponentFactory logUploadClient();
    ~MonitorAssembly();
    MonitorAssembly(const MonitorAssembly&) = delete;
    MonitorAssembly& operator=(const MonitorAssembly&) = delete;

    MLProcess& process() { return *process_; }
    // The start-up steps; then process().mainLoop() runs the ticks.
    void start();

    // None before start().
    BusProbeController* busProbeController() const;
    MLPeripheralDetector* peripheralDetector() const;

    // The monitor's status, put together after every pass of the loop; its changes go to the
    // journal. A publisher shows it to other programs (none: not shown).
    MonitorStatusCollector& status() { return *status_; }
    void publishStatusTo(StatusPublisher* publisher);

    // A display was plugged or unplugged between ticks.
    void screensChanged();

    // Leaves the machine as it is without a dock session: when this run has applied an
    // interface configuration, Wi-Fi up and every dock adapter with its own address
    // ("config.json" rewritten to match); when a session was open, the dock marked absent and
    // announced. Then the loop ends. Safe to call more than once.
    void terminate();
    bool terminated() const { return terminated_; }

    // The first step of a start after a run that may have ended while docked: the network is
    // put back as it is without a session (see MLInterfaceController::restoreRecordedConfiguration)
    // before the assembly is built, that is before the settings, the user defaults, the models
    // and the event log are read, so that a file the monitor cannot cope with leaves Wi-Fi and
    // the adapters' addresses in order. Returns whether anything was restored.
    static bool recoverNetwork(NetworkTools& tools, MLPaths& paths);

    // Installs the sample database into the model directory when that holds none yet.
    static bool installSampleModels(MLPaths& paths, const std::string& sourceDirectory);

private:
    Ports ports_;
    ComponentFactory socketManagerFactory_;
    std::unique_ptr<MLProcess> process_;
    std::unique_ptr<MonitorStatusCollector> status_;
    bool terminated_ = false;
};

} // namespace moorline
