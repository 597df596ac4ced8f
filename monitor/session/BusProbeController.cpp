#include "monitor/session/BusProbeController.h"

#include "common/Interface.h"
#include "common/MLConfigurationManager.h"
#include "common/MLMacAddress.h"
#include "common/NotificationNames.h"
#include "common/RVLog.h"
#include "common/SettingsKeys.h"
#include "common/TimeStamp.h"
#include "monitor/core/MLUSBDetector.h"
#include "monitor/dock/MLVarnholtDockManager.h"
#include "monitor/dock/MLVarnholtDockStation.h"
#include "monitor/eventlog/MLLogItem.h"
#include "monitor/eventlog/MLLogRecorder.h"
#include "monitor/network/MLInterfaceController.h"
#include "platform/Clock.h"
#include "platform/NetworkTools.h"
#include "platform/UserDefaults.h"
#include "platform/Workspace.h"

#include <algorithm>
#include <syslog.h>

namespace moorline {

namespace {

constexpr const char* kBusProbeSuspended = "BusProbeSuspended";
constexpr const char* kControllerName = kMLNotificationObjectBusProbeController;

// The prober leaves both IDs so when the device descriptor could not be read: such a device
// says nothing worth recording.
constexpr std::uint32_t kUnreadableID = 0xFFFFFFFFu;

bool unreadable(const MLBusDevice& device) {
    return device.vendor() == kUnreadableID && device.product() == kUnreadableID;
}

bool contains(const MLBusDeviceList& list, const MLBusDevice& device) {
    return std::any_of(list.begin(), list.end(),
                       [&](const auto& entry) { return entry && *entry == device; });
}

bool elementwiseEqual(const MLBusDeviceList& a, const MLBusDeviceList& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const auto& x, const auto& y) { return *x == *y; });
}

const char* text(const std::optional<std::string>& value) {
    return value ? value->c_str() : "(null)";
}

} // namespace

BusProbeController::BusProbeController(Environment environment) : env_(environment) {
    env_.userDefaults.setBool(false, kBusProbeSuspended);
    // Created before this object observes the tick, so the interface list is fresh when the
    // evaluation runs.
    interfaceController_ =
        std::make_unique<MLInterfaceController>(env_.networkTools, env_.paths, env_.center);
    UserDefaults& defaults = env_.userDefaults;
    busProber_ = BusProber::initWithListener(
        this, devicesArray_, env_.usbHost,
        [&defaults](const std::string& key) { return defaults.boolForKey(key); });
    if (!busProber_)
        RVLogAlert("The USB host refused the bus prober's registration; no dock can be seen");

    refreshToken_ = env_.center.addObserver(kMLNotificationNameRefreshing,
                                            [this](const Notification& note) { Refresh(note); });
    menuOptionToken_ = env_.distributedCenter.addObserver(
        kMLNotificationNameDidChangedMainMenuOption,
        [this](const Notification& note) { didChangeMainMenuOption(note); });
    patchToken_ = env_.distributedCenter.addObserver(
        kMLNotificationNameDidUpdatePatch,
        [this](const Notification& note) { didUpdatePatch(note); });
    fileNotifications();
    recoverFromUncleanEnd();
}

BusProbeController::~BusProbeController() {
    if (refreshToken_)
        env_.center.removeObserver(*refreshToken_);
    if (menuOptionToken_)
        env_.distributedCenter.removeObserver(*menuOptionToken_);
    if (patchToken_)
        env_.distributedCenter.removeObserver(*patchToken_);
    auto& workspaceCenter = env_.workspace.notificationCenter();
    if (sleepToken_)
        workspaceCenter.removeObserver(*sleepToken_);
    if (wakeToken_)
        workspaceCenter.removeObserver(*wakeToken_);
    busProber_.reset();
    env_.usbDetector.setDockSession(false);
}

// A run that ended without restoring the network (a crash, a kill, a power loss) may have left
// Wi-Fi down, an adapter with a borrowed address and the dock marked present. No session
// exists yet: the machine is put back as it is without one, and a dock that is still attached
// is recognised again by the next refreshes.
void BusProbeController::recoverFromUncleanEnd() {
    // The programs restore the network before anything else (MonitorAssembly::recoverNetwork);
    // then there is nothing left to restore here.
    interfaceController_->restoreAfterUncleanEnd();
    if (env_.settings.boolForKey(kUserDefaultsKeyIsDockExists)) {
        env_.settings.setBool(false, kUserDefaultsKeyIsDockExists);
        env_.settings.synchronize();
        postMenuOptionChange();
    }
}

void BusProbeController::fileNotifications() {
    auto& workspaceCenter = env_.workspace.notificationCenter();
    if (!sleepToken_)
        sleepToken_ = workspaceCenter.addObserver(
            kWorkspaceWillSleepNotification,
            [this](const Notification& note) { receiveSleepNote(note); });
    if (!wakeToken_)
        wakeToken_ = workspaceCenter.addObserver(
            kWorkspaceDidWakeNotification,
            [this](const Notification& note) { receiveWakeNote(note); });
}

void BusProbeController::Refresh(const Notification&) {
    if (busProber_)
        busProber_->refreshData(true);
}

void BusProbeController::busProberInformationDidChange(BusProber&) {
    MLBusDeviceList records;
    records.reserve(devicesArray_.size());
    for (const auto& device : devicesArray_)
        records.push_back(MLBusDevice::deviceWithBusProbeDevice(device));

    const auto recognised = MLVarnholtDockManager::dockContainsInDevices(records, env_.dockManager);
    lastRecognised_ = recognised;
    // The dock's own adapter is listed from the next refresh on, whatever its port name.
    std::vector<std::uint32_t> dockDevices;
    if (const auto& dock = recognised && dockStation_ ? dockStation_ : recognised)
        for (const auto& device : dock->devices())
            dockDevices.push_back(device->location());
    const bool dockIsNew = dockDevices != dockDevices_;
    dockDevices_ = dockDevices;
    interfaceController_->setDockDevices(std::move(dockDevices));

    MLBusDeviceList others;
    if (recognised) {
        for (const auto& record : records)
            if (!contains(recognised->devices(), *record))
                others.push_back(record);
    }

    const std::string stamp = timeStamp();
    std::vector<MLLogItem> newRecords;

    if (recognised && !dockStation_ && !recognised->devices().empty()) {
        startSession(recognised, dockIsNew);
        logUniqueDockName();
    } else if (!recognised && dockStation_) {
        endSession();
    }
    // A station recognised while a session exists is dropped: the session keeps its own.

    if (sessionHasDevices()) {
        followRecreatedAdapter();
        const auto first = firstDockInterface();
        if (first && first->shouldActive() && env_.settings.boolForKey(kEnableAutoSwitch))
            takeAdapterIntoUse(stamp, newRecords);
        updateConfigFile();
    }

    if (!elementwiseEqual(others, currentOtherDevice_)) {
        if (dockStation_)
            recordOtherDevices(others, stamp, newRecords);
        currentOtherDevice_ = others;
    }

    if (!newRecords.empty())
        env_.recorder.queueItems(newRecords);

    if (dockStation_) {
        RVLogDebug("polling count %llu",
                   static_cast<unsigned long long>(env_.usbDetector.pollingCount()));
    } else {
        env_.usbDetector.setPollingCount(env_.usbDetector.pollingCount() + 1);
    }
    env_.usbDetector.setDockSession(dockStation_ != nullptr);
}

void BusProbeController::startSession(const std::shared_ptr<MLVarnholtDockStation>& station,
                                      bool dockIsNew) {
    const auto dockInterface = dockInterfaceOf(station.get());
    if (!dockInterface)
        return; // the adapter may still be coming up: tried again at the next refresh
    // An adapter known to be outside the dock (a dongle of the user's) waits one refresh: the
    // dock's own is listed from then on, whatever its name.
    if (dockIsNew && !isInside(*dockInterface, *station) &&
        interfaceController_->usbLocationOf(dockInterface->interfaceName()))
        return;
    env_.settings.setBool(true, kUserDefaultsKeyIsDockExists);
    env_.settings.synchronize();
    postMenuOptionChange();
    station->setInterface(dockInterface);
    env_.recorder.setDockStation(station);
    dockStation_ = station;
    env_.recorder.queueItem(MLLogItem::itemsForOSVersionTimeStamp(timeStamp(), station.get()));
}

void BusProbeController::endSession() {
    dockStation_.reset();
    env_.recorder.setDockStation(nullptr);
    ::syslog(LOG_NOTICE, "busProbeInformationDidChange() - Dock-UnDock UnDock");
    updateConfigFile();
    env_.settings.setBool(false, kUserDefaultsKeyIsDockExists);
    env_.settings.synchronize();
    postMenuOptionChange();
    finishedCloned_ = false;
    finishedUpdateConfigFile_ = false;
    RVLogTagDebug(kRVLogTagMonitor, "Unique Dock Name: nil");
}

// The interface controller replaces the record of an adapter whose device was re-created under
// the same name (a quick replug, a USB reset, a resume). The session goes on with the new
// record; the clone verified on the old device says nothing about the new one.
void BusProbeController::followRecreatedAdapter() {
    const auto& attached = dockStation_->interface();
    const auto first = firstDockInterface();
    if (!attached || !first || first == attached ||
        first->interfaceName() != attached->interfaceName())
        return;
    dockStation_->setInterface(first);
    finishedCloned_ = false;
}

void BusProbeController::takeAdapterIntoUse(const std::string& stamp,
                                            std::vector<MLLogItem>& records) {
    const auto& dockInterface = dockStation_->interface();
    if (!dockInterface)
        return;
    if (!finishedUpdateConfigFile_) {
        RVLogTagDebug(kRVLogTagMacClone, "Mac Clone (original): %s",
                      dockInterface->hardMac().description().c_str());
        records.push_back(MLLogItem::itemWithVarnholtDockBeforeCopy(*dockStation_, stamp));
        ::syslog(LOG_NOTICE, "busProbeInformationDidChange() - Dock-UnDock Dock");
        updateConfigFile();
        finishedUpdateConfigFile_ = true;
    }
    if (env_.settings.boolForKey(kEnableMacClone) && !finishedCloned_) {
        const MLMacAddress current(
            env_.networkTools.currentAddress(dockInterface->interfaceName()));
        RVLogTagDebug(kRVLogTagMacClone, "new mac: %s expect mac: %s", text(current.sanitized()),
                      text(dockInterface->softMac().sanitized()));
        // Until the session's configuration asked for a clone there is nothing to verify.
        if (dockInterface->hardMac() == dockInterface->softMac())
            return;
        if (current == dockInterface->softMac()) {
            dockInterface->updateMac(*current.sanitized());
            RVLogTagDebug(kRVLogTagMacClone, "Mac Clone (cloned): %s",
                          dockInterface->softMac().description().c_str());
            records.push_back(MLLogItem::itemWithVarnholtDockAfterCopy(*dockStation_, stamp));
            finishedCloned_ = true;
        }
    }
}

void BusProbeController::recordOtherDevices(const MLBusDeviceList& others, const std::string& stamp,
                                            std::vector<MLLogItem>& records) {
    const MLVarnholtDockStation* station = dockStation_.get();
    for (const auto& device : currentOtherDevice_)
        if (!unreadable(*device) && !contains(others, *device))
            records.push_back(MLLogItem::itemWithBusDevice(*device, 0, stamp, station));
    for (const auto& device : others)
        if (!unreadable(*device) && !contains(currentOtherDevice_, *device))
            records.push_back(MLLogItem::itemWithBusDevice(*device, 1, stamp, station));
}

void BusProbeController::updateConfigFile() {
    if (!dockStation_) {
        interfaceController_->updateConfiguration(false, false, false);
        return;
    }
    const bool appLaunched = env_.settings.boolForKey(kUserDefaultsKeyIsAppLaunched);
    const auto first = firstDockInterface();
    const bool linkLive = first && first->shouldActive();
    const bool autoSwitch = env_.settings.boolForKey(kEnableAutoSwitch);
    const bool macClone = env_.settings.boolForKey(kEnableMacClone);
    const bool useAdapter = autoSwitch && appLaunched && linkLive;
    interfaceController_->updateConfiguration(macClone && useAdapter, useAdapter, useAdapter,
                                              first.get());
}

void BusProbeController::didChangeMainMenuOption(const Notification& notification) {
    // The process's own posts announce a change it has already applied.
    if (!notification.hasStringObject(kControllerName))
        updateConfigFile();
}

void BusProbeController::didUpdatePatch(const Notification&) {
    env_.dockManager.reloadModels();
    // Polling may have stopped long ago with a dock attached that only the new models know:
    // refresh as after an arrival, so its session starts without re-plugging.
    env_.usbDetector.setPollingCount(0);
}

void BusProbeController::receiveSleepNote(const Notification& notification) {
    ::syslog(LOG_NOTICE, "receiveSleepNote: %s", notification.name.c_str());
}

void BusProbeController::receiveWakeNote(const Notification& notification) {
    ::syslog(LOG_NOTICE, "receiveWakeNote - Dock-UnDock : %s", notification.name.c_str());
    // A resume may have reset the interfaces (an adapter's address, a link brought up):
    // what was applied before the sleep is applied again.
    interfaceController_->invalidate();
    updateConfigFile();
}

bool BusProbeController::isInside(const Interface& interface,
                                  const MLVarnholtDockStation& station) const {
    const auto location = interfaceController_->usbLocationOf(interface.interfaceName());
    return location &&
           std::any_of(station.devices().begin(), station.devices().end(),
                       [&](const auto& device) { return device->location() == *location; });
}

std::shared_ptr<Interface>
BusProbeController::dockInterfaceOf(const MLVarnholtDockStation* station) const {
    const auto& interfaces = interfaceController_->interfaces();
    if (station) {
        for (const auto& interface : interfaces)
            if (isInside(*interface, *station))
                return interface;
    }
    return interfaces.empty() ? nullptr : interfaces.front();
}

bool BusProbeController::sessionHasDevices() const {
    return dockStation_ && !dockStation_->devices().empty();
}

std::string BusProbeController::timeStamp() const {
    return formatTimeStamp(env_.clock.wallNow());
}

void BusProbeController::logUniqueDockName() const {
    const auto name = dockStation_ ? dockStation_->uniqueDockStation() : std::nullopt;
    RVLogTagDebug(kRVLogTagMonitor, "Unique Dock Name: %s", name ? name->c_str() : "nil");
}

void BusProbeController::postMenuOptionChange() {
    env_.distributedCenter.post(kMLNotificationNameDidChangedMainMenuOption,
                                std::string(kControllerName));
}

} // namespace moorline
