#include "monitor/main/MonitorAssembly.h"

#include "common/LogOutput.h"
#include "common/MLConfigurationManager.h"
#include "common/MLPaths.h"
#include "common/NotificationNames.h"
#include "common/RVLog.h"
#include "common/SettingsKeys.h"
#include "common/TimeStamp.h"
#include "monitor/core/MLUSBDetector.h"
#include "monitor/core/MLUserManager.h"
#include "monitor/dock/MLVarnholtDockManager.h"
#include "monitor/eventlog/MLEventLogFile.h"
#include "monitor/eventlog/MLLogContext.h"
#include "monitor/eventlog/MLLogRecorder.h"
#include "monitor/eventlog/MLSocketClientManager.h"
#include "monitor/network/MLInterfaceController.h"
#include "monitor/peripherals/MLPeripheralViewController.h"
#include "monitor/session/BusProbeController.h"
#include "monitor/status/MonitorStatusCollector.h"
#include "platform/Clock.h"

#include <filesystem>

namespace moorline {

namespace {

// The peripheral detector's owner, held by the top object like the other controllers.
class PeripheralComponent : public MonitorComponent {
public:
    PeripheralComponent(DisplayRegistry& displays, Clock& clock)
        : controller_(displays, MLLogRecorder::sharedInstance(),
                      NotificationCenter::defaultCenter(),
                      [&clock] { return formatTimeStamp(clock.wallNow()); }) {}
    MLPeripheralDetector& detector() { return controller_.detector(); }

private:
    MLPeripheralViewController controller_;
};

} // namespace

MonitorAssembly::MonitorAssembly(Ports ports, ComponentFactory socketManager)
    : ports_(ports), socketManagerFactory_(std::move(socketManager)) {
    MLUserManager& users = MLUserManager::sharedInstance();
    users.setConsoleUsers(&ports_.consoleUsers);
    MLLogContext& context = MLLogContext::sharedInstance();
    context.setSystemInfo(ports_.systemInfo);
    context.setUserNameSource([&users] { return users.userName().value_or(""); });

    MLProcess::Environment environment{ports_.settings,
                                       ports_.paths,
                                       NotificationCenter::defaultCenter(),
                                       ports_.distributedCenter,
                                       ports_.serviceManager,
                                       ports_.usbHost,
                                       MLUSBDetector::sharedInstance(),
                                       users,
                                       ports_.clock};
    MLProcess::Factories factories;
    factories.busProbeController = [this]() -> std::unique_ptr<MonitorComponent> {
        BusProbeController::Environment environment{ports_.settings,
                                                    NotificationCenter::defaultCenter(),
                                                    ports_.distributedCenter,
                                                    ports_.workspace,
                                                    ports_.userDefaults,
                                                    ports_.usbHost,
                                                    ports_.networkTools,
                                                    ports_.paths,
                                                    MLUSBDetector::sharedInstance(),
                                                    MLVarnholtDockManager::sharedInstance(),
                                                    MLLogRecorder::sharedInstance(),
                                                    ports_.clock};
        return std::make_unique<BusProbeController>(environment);
    };
    factories.peripheralController = [this]() -> std::unique_ptr<MonitorComponent> {
        return std::make_unique<PeripheralComponent>(ports_.displays, ports_.clock);
    };
    factories.startLogRecorder = [] { MLLogRecorder::sharedInstance().startScheduledWriting(); };
    // Asked at start-up, so a factory may use the main loop that exists by then.
    factories.socketManager = [this]() -> std::unique_ptr<MonitorComponent> {
        return socketManagerFactory_ ? socketManagerFactory_() : nullptr;
    };
    process_ = std::make_unique<MLProcess>(environment, std::move(factories));
    status_ = std::make_unique<MonitorStatusCollector>(MonitorStatusCollector::Sources{
        ports_.settings, ports_.paths, *process_, MLVarnholtDockManager::sharedInstance(),
        MLLogRecorder::sharedInstance(), MLEventLogFile::sharedInstance(),
        LogOutput::sharedInstance()});
    process_->mainLoop().setAfterPass([this] { status_->update(); });
}

MonitorAssembly::ComponentFactory MonitorAssembly::logUploadClient() {
    return [this]() -> std::unique_ptr<MonitorComponent> {
        MainLoop& loop = process_->mainLoop();
        auto client = std::make_unique<MLSocketClientManager>(MLSocketClientManager::Environment{
            MLLogRecorder::sharedInstance(), MLEventLogFile::sharedInstance(), ports_.settings,
            NotificationCenter::defaultCenter(), ports_.distributedCenter,
            [&loop](std::function<void()> task) { loop.post(std::move(task)); }});
        client->startScheduledUpdateStatus();
        return client;
    };
}

MonitorAssembly::~MonitorAssembly() {
    process_->mainLoop().setAfterPass({});
    status_.reset();
    process_.reset();
    MLLogRecorder::sharedInstance().terminateScheduledWriting();
    MLUserManager::sharedInstance().terminateScheduledDetect();
    MLUserManager::sharedInstance().setConsoleUsers(nullptr);
    MLLogContext::sharedInstance().setUserNameSource({});
}

void MonitorAssembly::start() {
    process_->start();
    status_->update(); // the start line, and the status as the monitor starts
}

void MonitorAssembly::publishStatusTo(StatusPublisher* publisher) {
    status_->setPublisher(publisher);
}

BusProbeController* MonitorAssembly::busProbeController() const {
    return dynamic_cast<BusProbeController*>(process_->busProbeController());
}

MLPeripheralDetector* MonitorAssembly::peripheralDetector() const {
    auto* component = dynamic_cast<PeripheralComponent*>(process_->peripheralController());
    return component ? &component->detector() : nullptr;
}

void MonitorAssembly::screensChanged() {
    if (auto* detector = peripheralDetector())
        detector->didChangeScreenParameterNotificationAction();
}

void MonitorAssembly::terminate() {
    if (terminated_)
        return;
    terminated_ = true;
    RVLogNotice(RVNotice::Info, "Terminating: restoring Wi-Fi and the adapters' addresses");
    auto* controller = busProbeController();
    // Only what this run has applied is undone: a monitor that never changed an interface
    // leaves the network alone.
    if (controller && controller->interfaceController().lastState()) {
        // The configuration of no session: nothing borrowed, nothing switched off.
        controller->interfaceController().updateConfiguration(false, false, false);
    }
    MLLogRecorder& recorder = MLLogRecorder::sharedInstance();
    if (recorder.dockStation()) {
        recorder.setDockStation(nullptr);
        ports_.settings.setBool(false, kUserDefaultsKeyIsDockExists);
        ports_.settings.synchronize();
        ports_.distributedCenter.post(kMLNotificationNameDidChangedMainMenuOption,
                                      std::string(kMLNotificationObjectBusProbeController));
    }
    status_->update();
    process_->mainLoop().stop();
}

bool MonitorAssembly::recoverNetwork(NetworkTools& tools, MLPaths& paths) {
    // A controller of its own, on a center of its own: nothing else observes anything yet.
    NotificationCenter center;
    return MLInterfaceController(tools, paths, center).restoreAfterUncleanEnd();
}

bool MonitorAssembly::installSampleModels(MLPaths& paths, const std::string& sourceDirectory) {
    return MLVarnholtDockManager::installSampleDatabaseIfMissing(
        sourceDirectory, MLVarnholtDockManager::locatorForPaths(paths)());
}

} // namespace moorline
