#pragma once

#include "platform/UsbHost.h"
#include "platform/replay/RecordedDevice.h"

#include <memory>
#include <string>
#include <vector>

typedef struct _UMockdevTestbed UMockdevTestbed;

namespace moorline::testing {

class EmulatedUsbDeviceState; // shared with the testbed's worker thread, which answers the node

// A USB device behind a device node of a umockdev testbed, as usbfs shows it to libusb: control
// transfers on endpoint 0 are answered from a recording (what the recording does not hold
// fails as unanswered), or never (a device that hangs: a transfer ends only when its sender
// cancels it). Counts what reaches the device. The testbed must outlive the device.
class EmulatedUsbDevice {
public:
    enum class Behaviour { Answer, Hang };

    // `devnode`: "/dev/bus/usb/001/004".
    EmulatedUsbDevice(UMockdevTestbed* testbed, const std::string& devnode,
                      RecordedDevice recording, Behaviour behaviour = Behaviour::Answer);
    ~EmulatedUsbDevice();
    EmulatedUsbDevice(const EmulatedUsbDevice&) = delete;
    EmulatedUsbDevice& operator=(const EmulatedUsbDevice&) = delete;

    // How often the node was opened, and the control requests sent, in order.
    int opens() const;
    std::vector<UsbSetup> requests() const;

private:
    UMockdevTestbed* testbed_;
    std::string devnode_;
    std::shared_ptr<EmulatedUsbDeviceState> state_;
    void* handler_ = nullptr; // the UMockdevIoctlBase attached to the node
};

} // namespace moorline::testing
