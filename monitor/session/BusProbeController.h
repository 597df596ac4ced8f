#pragma once

#include "common/Notification.h"
#include "common/NotificationCenter.h"
#include "monitor/core/MonitorComponent.h"
#include "monitor/dock/MLBusDevice.h"
#include "monitor/usbprobe/BusProber.h"
#include "platform/DistributedNotificationCenter.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace moorline {

class Clock;
class Interface;
class MLConfigurationManager;
class MLInterfaceController;
class MLLogItem;
class MLLogRecorder;
class MLPaths;
class MLUSBDetector;
class MLVarnholtDockManager;
class MLVarnholtDockStation;
class NetworkTools;
class UsbHost;
class UserDefaults;
class Workspace;

// The dock session: after every bus enumeration it recognises the dock and, from the tick in
// which a dock and its Ethernet adapter are both present until the dock is gone, marks the dock
// as present, takes the adapter into use (auto switch and MAC clone through the interface
// controller), checks that the clone took effect, and records the session's events. It also
// re-applies the network settings when a menu option changes and after wake, reloads the
// model database when a patch was installed, and when created puts the network back in order
// after a run that ended while docked without restoring it.
//
// Everything runs on the main loop's thread: the evaluation inside the tick, the notification
// handlers between ticks.
class BusProbeController : public MonitorComponent, private BusProberListener {
public:
    // What the controller works with; all of it must outlive the controller.
    struct Environment {
        MLConfigurationManager& settings;
        NotificationCenter& center;                       // the tick's notifications
        DistributedNotificationCenter& distributedCenter; // menu option and patch notifications
        Workspace& workspace;                             // sleep and wake
        UserDefaults& userDefaults;                       // this process's own defaults
        UsbHost& usbHost;
        NetworkTools& networkTools;
        MLPaths& paths;
        MLUSBDetector& usbDetector;
        MLVarnholtDockManager& dockManager;
        MLLogRecorder& recorder;
        Clock& clock; // wall time of the event records
    };

    explicit BusProbeController(Environment environment);
    ~BusProbeController() override;
    BusProbeController(const BusProbeController&) = delete;
    BusProbeController& operator=(const BusProbeController&) = delete;

    // Tick observer: a forced enumeration, which calls back the evaluation.
    void Refresh(const Notification& notification);
    // One evaluation of the devices of the last enumeration.
    void busProberInformationDidChange(BusProber& prober) override;
    // Applies auto switch and MAC clone as the session, the settings and the link allow.
    void updateConfigFile();

    void didChangeMainMenuOption(const Notification& notification);
    void didUpdatePatch(const Notification& notification);
    void fileNotifications();
    void receiveSleepNote(const Notification& notification);
    void receiveWakeNote(const Notification& notification);

    // None when the USB host refused the arrival registration.
    BusProber* busProber() const { return busProber_.get(); }
    const BusProbeDeviceList& devicesArray() const { return devicesArray_; }
    MLInterfaceController& interfaceController() const { return *interfaceController_; }
    const std::shared_ptr<MLVarnholtDockStation>& dockStation() const { return dockStation_; }
    void setDockStation(std::shared_ptr<MLVarnholtDockStation> station) {
        dockStation_ = std::move(station);
    }
    const MLBusDeviceList& currentOtherDevice() const { return currentOtherDevice_; }
    void setCurrentOtherDevice(MLBusDeviceList devices) {
        currentOtherDevice_ = std::move(devices);
    }
    // The dock that the last evaluation recognised on the bus, whether or not a session could
    // start with it (none when it found none).
    const std::shared_ptr<MLVarnholtDockStation>& lastRecognised() const { return lastRecognised_; }
    bool finishedUpdateConfigFile() const { return finishedUpdateConfigFile_; }
    bool finishedCloned() const { return finishedCloned_; }

private:
    // The dock interface of a station (the session's, without one): the first whose adapter is
    // one of the station's own devices, else the first one listed.
    std::shared_ptr<Interface> dockInterfaceOf(const MLVarnholtDockStation* station) const;
    std::shared_ptr<Interface> firstDockInterface() const {
        return dockInterfaceOf(dockStation_.get());
    }
    bool isInside(const Interface& interface, const MLVarnholtDockStation& station) const;
    bool sessionHasDevices() const;
    std::string timeStamp() const;
    // dockIsNew: the interface controller's refresh of this tick did not know the station's
    // devices yet, so the dock's own adapter may still be missing from its list.
    void startSession(const std::shared_ptr<MLVarnholtDockStation>& station, bool dockIsNew);
    void endSession();
    void recoverFromUncleanEnd();
    void followRecreatedAdapter();
    void takeAdapterIntoUse(const std::string& timeStamp, std::vector<MLLogItem>& records);
    void recordOtherDevices(const MLBusDeviceList& others, const std::string& timeStamp,
                            std::vector<MLLogItem>& records);
    void logUniqueDockName() const;
    void postMenuOptionChange();

    Environment env_;
    // Declared before the prober, which refills it and must go first.
    BusProbeDeviceList devicesArray_;
    std::unique_ptr<MLInterfaceController> interfaceController_;
    MLBusDeviceList currentOtherDevice_;
    std::unique_ptr<BusProber> busProber_;
    std::shared_ptr<MLVarnholtDockStation> dockStation_;
    std::shared_ptr<MLVarnholtDockStation> lastRecognised_;
    std::vector<std::uint32_t> dockDevices_; // told to the interface controller last
    bool finishedUpdateConfigFile_ = false;
    bool finishedCloned_ = false;

    std::optional<NotificationCenter::Token> refreshToken_;
    std::optional<DistributedNotificationCenter::Token> menuOptionToken_;
    std::optional<DistributedNotificationCenter::Token> patchToken_;
    std::optional<NotificationCenter::Token> sleepToken_;
    std::optional<NotificationCenter::Token> wakeToken_;
};

} // namespace moorline
