#pragma once

#include "monitor/usbprobe/BusProbeDevice.h"
#include "platform/UsbHost.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace moorline {

class BusProber;

using BusProbeDeviceList = std::vector<BusProbeDevice>;

// Told after every complete enumeration, on the thread that ran it.
class BusProberListener {
public:
    virtual ~BusProberListener() = default;
    virtual void busProberInformationDidChange(BusProber& prober) = 0;
};

// Raised when a prober is made without a listener (a programming error).
class BusProberBadListener : public std::logic_error {
public:
    BusProberBadListener() : std::logic_error("Listener must be non-nil") {}
    static constexpr const char* name() { return "BusProberBadListener"; }
};

// Enumerates every USB device of the host into BusProbeDevice records.
class BusProber : private UsbDeviceListener {
public:
    // Reads a boolean user default ("BusProbeAutoRefresh", "BusProbeSuspended"); unset is
    // false. Called at each use.
    using BoolDefault = std::function<bool(const std::string& key)>;

    // Throws BusProberBadListener when listener is null. Returns nullptr when the host refuses
    // the arrival/removal registration. Registration issues two non-forced refreshes.
    // The listener, the list and the host must outlive the prober.
    static std::unique_ptr<BusProber> initWithListener(BusProberListener* listener,
                                                       BusProbeDeviceList& devicesArray,
                                                       UsbHost& host, BoolDefault userDefaults);
    ~BusProber() override;
    BusProber(const BusProber&) = delete;
    BusProber& operator=(const BusProber&) = delete;

    bool registerForUSBNotifications();
    void unregisterForUSBNotifications();

    // Not forced: runs only when "BusProbeAutoRefresh" is set. Forced: always.
    void refreshData(bool forced);

    // Probes one device into a new record appended to the list. The index is not used.
    void processDevice(UsbDevice& deviceIntf, int deviceNumber, const std::string& usbName);

    static void PrintPortInfo(std::uint32_t portInfo, BusProbeDevice& thisDevice);
    static void GetAndPrintNumberOfEndpoints(UsbDevice& deviceIntf, BusProbeDevice& thisDevice,
                                             std::uint32_t portInfo);

    BusProberListener& listener() const { return listener_; }
    BusProbeDeviceList& devicesArray() const { return devicesArray_; }

private:
    BusProber(BusProberListener& listener, BusProbeDeviceList& devicesArray, UsbHost& host,
              BoolDefault userDefaults);

    // Host notifications: a non-forced refresh when delivered on the creating thread.
    // Calls from another thread (the Linux adapter's event thread) are dropped, as a run
    // loop that is not running would drop them; the forced refresh of every tick covers it.
    void deviceArrived() override;
    void deviceRemoved() override;
    void deviceChanged();

    BusProberListener& listener_;
    BusProbeDeviceList& devicesArray_;
    UsbHost& host_;
    BoolDefault userDefaults_;
    std::thread::id creatingThread_;
    bool registered_ = false;
};

} // namespace moorline
