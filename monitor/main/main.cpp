// Moorline_Process: the dock monitor, a system service running as root. It wires the Linux
// adapters into the monitor and runs the one-second loop until it is asked to end (SIGTERM,
// SIGINT, or Quit on its bus name), and then leaves the network as it is without a dock.
#include "common/LogOutput.h"
#include "common/MLConfigurationManager.h"
#include "common/MLPaths.h"
#include "common/ProgramCommandLine.h"
#include "common/RVLog.h"
#include "monitor/dock/MLVarnholtDockManager.h"
#include "monitor/main/MonitorAssembly.h"
#include "monitor/main/TerminationSignals.h"
#include "platform/linux/ApplicationBusName.h"
#include "platform/linux/DbusNotificationCenter.h"
#include "platform/linux/DbusStatusPublisher.h"
#include "platform/linux/DrmChangeMonitor.h"
#include "platform/linux/DrmDisplayRegistry.h"
#include "platform/linux/LibusbUsbHost.h"
#include "platform/linux/LinuxNetworkTools.h"
#include "platform/linux/LinuxStandardDirectories.h"
#include "platform/linux/LinuxSystemInfo.h"
#include "platform/linux/LoginConsoleUsers.h"
#include "platform/linux/LogindWorkspace.h"
#include "platform/linux/NetworkManagerBus.h"
#include "platform/linux/PropertyListUserDefaults.h"
#include "platform/linux/SystemClock.h"
#include "platform/linux/SystemdServiceManager.h"
#include "platform/replay/ReplayUsbHost.h"

#include <iostream>
#include <memory>
#include <systemd/sd-daemon.h>

using namespace moorline;

namespace {

constexpr const char* kBundleIdentifier = "com.varnholt.process.moorline";

constexpr const char* kUsage =
    "usage: Moorline_Process [--help | --version]\n"
    "The Moorline dock monitor, the system service com.varnholt.process.moorline.service\n"
    "(run as root by systemd). It recognises a supported dock on the USB bus, takes Wi-Fi down\n"
    "while the dock's Ethernet has link, can give the dock's adapter the Wi-Fi address, records\n"
    "the docking's events and uploads them to the log host. It takes no other arguments;\n"
    "\"moorlinectl status\" shows what it is doing.\n";

int fail(const char* what, const std::string& reason) {
    RVLogAlert("%s: %s", what, reason.c_str());
    LogOutput::errorOutput().writeLine(LogPriority::Error,
                                       std::string("Moorline_Process: ") + what + ": " + reason);
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    const ProgramCommandLine commandLine("Moorline_Process", kUsage);
    if (const auto status = commandLine.answerHelpOrVersion(argc, argv, std::cout))
        return *status;
    if (argc > 1)
        return commandLine.usageError(std::string("unexpected argument ") + argv[1], std::cerr);

    // First, while this is the only thread: every thread started later inherits the mask.
    MonitorAssembly* running = nullptr;
    TerminationSignals signals([&running](int) {
        if (running)
            running->terminate();
    });

    const auto directories = LinuxStandardDirectories::fromEnvironment();
    MLPaths::setSharedDirectories(directories);
    MLPaths& paths = MLPaths::sharedInstance();
    if (const auto source = MLVarnholtDockManager::sampleDatabaseDirectory())
        MonitorAssembly::installSampleModels(paths, *source);

    std::string error;
    auto distributedCenter = DbusNotificationCenter::connectSystemBus(&error);
    if (!distributedCenter)
        return fail("Cannot connect to the system bus", error);
    auto busName = ApplicationBusName::ownOnSystemBus(
        kBundleIdentifier,
        [&running] {
            if (running)
                running->terminate();
        },
        &error);
    if (!busName)
        return fail("Cannot own the name com.varnholt.process.moorline", error);
    auto workspace = LogindWorkspace::connectSystemBus(&error);
    if (!workspace)
        return fail("Cannot listen for sleep and wake", error);

    std::unique_ptr<UsbHost> usbHost = LibusbUsbHost::create(&error);
    if (!usbHost) {
        // The monitor still keeps the network in order; it just sees no dock.
        RVLogAlert("USB is not available (%s); no dock can be recognised", error.c_str());
        usbHost = std::make_unique<ReplayUsbHost>();
    }

    // Links that NetworkManager manages are changed through it, so that it keeps the changes;
    // what it holds for this run is recorded under /run, for the next run after a crash. The
    // connection waits for NetworkManager when it does not run yet, and outlives the tools.
    auto networkManager = NetworkManagerBus::connectSystemBus(&error);
    LinuxNetworkTools networkTools(paths.configDirectory());
    if (networkManager)
        networkTools.useNetworkManager(*networkManager, paths.resolve("/run/moorline"));
    else
        RVLogAlert("NetworkManager's signals cannot be received (%s); links are changed directly",
                   error.c_str());
    // Before any file that could stop the monitor is read.
    MonitorAssembly::recoverNetwork(networkTools, paths);
    DrmDisplayRegistry displays;
    const auto dataDirectory = paths.configDirectory();
    PropertyListUserDefaults userDefaults(
        dataDirectory ? *dataDirectory + "/" + kBundleIdentifier + ".plist" : std::string());
    LoginConsoleUsers consoleUsers;
    SystemdServiceManager serviceManager;
    LinuxSystemInfo systemInfo;
    SystemClock clock;

    MonitorAssembly monitor({MLConfigurationManager::sharedInstance(), paths, *distributedCenter,
                             serviceManager, *usbHost, networkTools, displays, *workspace,
                             userDefaults, consoleUsers, systemInfo, clock},
                            [&monitor] { return monitor.logUploadClient()(); });
    running = &monitor;
    // Shown at the monitor's name, for moorlinectl and busctl.
    std::unique_ptr<DbusStatusPublisher> statusObject;
    const auto showStatus = [&] {
        statusObject = DbusStatusPublisher::create(busName->connection(), &error);
        if (statusObject)
            monitor.publishStatusTo(statusObject.get());
        else
            RVLogAlert("The status object cannot be shown on the bus: %s", error.c_str());
    };
    showStatus();
    // The loop goes on without the bus: the network is kept in order all the same, and the
    // connections are made again as the bus comes back.
    busName->setPresenceHandler([&](bool connected) {
        if (connected) {
            RVLogNotice(RVNotice::Info, "The system bus is back: %s owned again",
                        kBundleIdentifier);
            showStatus();
        } else {
            RVLogNotice(RVNotice::Warning,
                        "The system bus has gone away; the monitor goes on and connects again");
            monitor.publishStatusTo(nullptr);
            statusObject.reset();
        }
    });
    DrmChangeMonitor displayChanges([&monitor] { monitor.screensChanged(); });

    MainLoop& loop = monitor.process().mainLoop();
    loop.addSource(signals);
    loop.addSource(*distributedCenter);
    loop.addSource(*busName);
    loop.addSource(*workspace);
    loop.addSource(displayChanges);
    if (networkManager)
        loop.addSource(*networkManager);

    monitor.start();
    // The unit waits for this (Type=notify) rather than for the bus name: systemd stops a unit
    // whose name it finds unowned, which it does whenever dbus-daemon restarts, before the
    // monitor has owned its name on the new bus. Without systemd (no NOTIFY_SOCKET) it does
    // nothing.
    sd_notify(0, "READY=1");
    loop.run();

    if (networkManager)
        loop.removeSource(*networkManager);
    loop.removeSource(displayChanges);
    loop.removeSource(*workspace);
    loop.removeSource(*busName);
    loop.removeSource(*distributedCenter);
    loop.removeSource(signals);
    // The last announcement of terminate() must leave before the connection closes.
    distributedCenter->flush();
    busName->setPresenceHandler({});
    monitor.publishStatusTo(nullptr);
    running = nullptr;
    return 0;
}
