#include "monitor/core/MLProcess.h"

#include "common/MLConfigurationManager.h"
#include "common/MLPaths.h"
#include "common/NotificationNames.h"
#include "common/RVLog.h"
#include "common/SettingsKeys.h"
#include "monitor/core/MLUSBDetector.h"
#include "monitor/core/MLUserManager.h"
#include "platform/ServiceManager.h"

namespace moorline {
namespace {

// The default source of the tick number: uniform over 0 ... 4294967294.
struct UniformTickNumber {
    std::mt19937 engine{std::random_device{}()};
    std::uint32_t operator()() {
        return std::uniform_int_distribution<std::uint32_t>(0, 4294967294u)(engine);
    }
};

} // namespace

MLProcess::MLProcess(Environment environment, Factories factories, RandomSource random)
    : env_(environment), factories_(std::move(factories)),
      random_(random ? std::move(random) : RandomSource(UniformTickNumber{})),
      loop_(environment.clock) {
    loop_.setTick([this] { tick(); });
}

MLProcess::~MLProcess() {
    if (exitToken_) {
        env_.distributedCenter.removeObserver(*exitToken_);
    }
    env_.usbDetector.stopMonitoring();
    // Controllers go in the reverse order of their creation.
    socketManager_.reset();
    peripheralController_.reset();
    busProbeController_.reset();
}

void MLProcess::run() {
    start();
    loop_.run();
}

void MLProcess::start() {
    env_.settings.reload();
    env_.userManager.startScheduledDetect();
    if (factories_.busProbeController) {
        setBusProbeController(factories_.busProbeController());
    }
    if (factories_.peripheralController) {
        setPeripheralController(factories_.peripheralController());
    }
    if (factories_.startLogRecorder) {
        factories_.startLogRecorder();
    }
    if (factories_.socketManager) {
        setSocketManager(factories_.socketManager());
    }
    if (!exitToken_) {
        // Anyone may post on the bus; only root and the group moorline may stop the monitor.
        exitToken_ = env_.distributedCenter.addAdministratorObserver(
            kMLNotificationNameWillNeedExit,
            [this](const Notification& note) { exitNotificationAction(note); });
    }
    keepDoing_ = true;
    env_.usbDetector.monitorUSBEvent(env_.usbHost);
}

void MLProcess::tick() {
    env_.settings.reload();
    refreshingIdentifier_ = random_();
    // Everything the gate needs is read before anything is posted: the refresh below moves the
    // polling count, and the decision for the next tick must not see that.
    const bool appLaunched = env_.settings.boolForKey(kUserDefaultsKeyIsAppLaunched);
    const bool autoUploadLog = env_.settings.boolForKey(kAutoUploadLog);
    const bool needPolling = env_.usbDetector.needPolling();

    if (keepDoing_) {
        post(kMLNotificationNameRefreshing);
    }
    if (keepDoing_) {
        post(kMLNotificationNameWriteLog);
    }
    if (autoUploadLog && keepDoing_) {
        post(kMLNotificationNameSocket);
    }
    // The session is asked after the refresh: one that began in this very tick (however far
    // the count had run by then) keeps the loop polling for as long as it lasts.
    keepDoing_ = appLaunched && (needPolling || env_.usbDetector.dockSession());
}

void MLProcess::post(const char* name) {
    env_.center.post(Notification{name, refreshingIdentifier_, {}});
}

void MLProcess::exitNotificationAction(const Notification&) {
    const auto plist = env_.paths.processPlistFile();
    if (!plist) {
        RVLogTagWarn(kRVLogTagMonitor, "No launch property list to unload");
        return;
    }
    env_.serviceManager.unload(*plist);
}

void MLProcess::setBusProbeController(std::unique_ptr<MonitorComponent> controller) {
    busProbeController_ = std::move(controller);
}

void MLProcess::setPeripheralController(std::unique_ptr<MonitorComponent> controller) {
    peripheralController_ = std::move(controller);
}

void MLProcess::setSocketManager(std::unique_ptr<MonitorComponent> manager) {
    socketManager_ = std::move(manager);
}

} // namespace moorline
