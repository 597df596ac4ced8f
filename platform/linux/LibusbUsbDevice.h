#pragma once

#include "platform/UsbHost.h"
#include "platform/linux/SysfsUsbReader.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct libusb_context;
struct libusb_device;
struct libusb_device_handle;

namespace moorline {

// One USB device through libusb. Place, speed and address come from libusb; port flags, the
// product name, the configuration descriptors and the current configuration from the sysfs
// snapshot taken when the device was listed. Standard requests the kernel already answered at
// enumeration (device and configuration descriptors, current configuration) are served from
// that copy; every other request opens the device node on first use and goes to the device
// with a bounded timeout.
class LibusbUsbDevice final : public UsbDevice {
public:
    // Control requests give up after this long, so a device that does not answer cannot stall
    // a refresh.
    static constexpr unsigned kRequestTimeoutMs = 500;

    LibusbUsbDevice(std::shared_ptr<libusb_context> context, libusb_device* device,
                    UsbSysfsSnapshot snapshot);
    ~LibusbUsbDevice() override;
    LibusbUsbDevice(const LibusbUsbDevice&) = delete;
    LibusbUsbDevice& operator=(const LibusbUsbDevice&) = delete;

    IOReturn getLocationID(std::uint32_t& locationID) const override;
    IOReturn getDeviceSpeed(std::uint8_t& speed) const override;
    IOReturn getDeviceAddress(std::uint16_t& address) const override;
    IOReturn getUSBDeviceInformation(std::uint32_t& portInfo) const override;
    IOReturn getNumberOfConfigurations(std::uint8_t& count) const override;
    IOReturn getConfigurationDescriptor(std::uint8_t index,
                                        std::vector<std::uint8_t>& bytes) const override;
    IOReturn getConfiguration(std::uint8_t& value) const override;
    IOReturn deviceRequest(const UsbSetup& setup, std::span<std::uint8_t> buffer,
                           std::uint32_t& bytesTransferred) override;
    // Opens the device node. Fails with kIOReturnNotPrivileged when this process may not.
    IOReturn open() override;
    // Linux offers no way to suspend a device on request: always kIOReturnUnsupported.
    IOReturn suspend(bool suspended) override;
    IOReturn close() override;
    std::string deviceName() const override;

    // Bus number and port path from the root hub down (empty for a root hub).
    std::uint8_t busNumber() const { return bus_; }
    const std::vector<std::uint8_t>& portNumbers() const { return ports_; }
    // "/dev/bus/usb/BBB/DDD"
    std::string deviceNode() const;

    // The kIOReturn code for a libusb error code.
    static IOReturn ioReturnFromLibusb(int libusbError);

private:
    struct DeviceUnref {
        void operator()(libusb_device* device) const;
    };
    struct HandleClose {
        void operator()(libusb_device_handle* handle) const;
    };

    std::shared_ptr<libusb_context> context_; // outlives the device and its handle
    std::unique_ptr<libusb_device, DeviceUnref> device_;
    std::unique_ptr<libusb_device_handle, HandleClose> handle_;
    std::uint8_t bus_ = 0;
    std::vector<std::uint8_t> ports_;
    bool portsKnown_ = false;
    UsbSysfsSnapshot snapshot_;
};

} // namespace moorline
