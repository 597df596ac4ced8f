#pragma once

#include "platform/UsbHost.h"
#include "platform/linux/SysfsUsbReader.h"
#include "platform/linux/UsbConnectionCache.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct libusb_context;
struct libusb_device;
struct libusb_device_handle;

namespace moorline {

// One USB device through libusb, as one listing of the bus shows it. Place, speed and address
// come from libusb; port flags, the product name and the configuration descriptors from the
// sysfs facts of its connection, the current configuration from sysfs at listing time.
//
// Requests are answered without the device wherever the kernel holds the answer: the device
// and configuration descriptors, the current configuration, the strings the kernel read (in
// the language it read them in) and the report descriptors of interfaces bound to the generic
// HID driver. Any other descriptor is asked of the device once per connection (the device node
// is opened on first use, with a bounded timeout) and kept in the connection's cache, a
// failure included; after a timeout the device is not asked again in that connection. So a
// refresh of a bus whose devices were all asked before opens no device node and wakes none.
class LibusbUsbDevice final : public UsbDevice {
public:
    // Control requests give up after this long, so a device that does not answer cannot stall
    // a refresh.
    static constexpr unsigned kRequestTimeoutMs = 500;

    LibusbUsbDevice(std::shared_ptr<libusb_context> context, libusb_device* device,
                    std::shared_ptr<UsbConnectionCache> connection,
                    std::optional<std::uint8_t> configurationValue, SysfsUsbReader sysfs,
                    unsigned requestTimeoutMs = kRequestTimeoutMs);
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

    // A descriptor request's answer: from the connection's cache, else from the kernel's copy
    // or the device, then kept.
    const UsbAnswer& answerOnce(const UsbSetup& setup);
    std::optional<UsbAnswer> kernelAnswer(const UsbSetup& setup);
    std::optional<UsbAnswer> kernelString(std::uint8_t index, std::uint16_t language,
                                          std::uint16_t length);
    std::optional<UsbAnswer> kernelReport(std::uint16_t interface, std::uint16_t length);
    UsbAnswer askDevice(const UsbSetup& setup);
    // One control transfer on the wire, unless the connection's device stopped answering.
    IOReturn transfer(const UsbSetup& setup, std::span<std::uint8_t> buffer,
                      std::uint32_t& bytesTransferred);

    std::shared_ptr<libusb_context> context_; // outlives the device and its handle
    std::unique_ptr<libusb_device, DeviceUnref> device_;
    std::unique_ptr<libusb_device_handle, HandleClose> handle_;
    std::uint8_t bus_ = 0;
    std::vector<std::uint8_t> ports_;
    bool portsKnown_ = false;
    std::shared_ptr<UsbConnectionCache> connection_;
    std::optional<std::uint8_t> configurationValue_;
    SysfsUsbReader sysfs_;
    unsigned requestTimeoutMs_;
    std::optional<UsbKernelStrings> kernelStrings_; // read on first need, once per listing
};

} // namespace moorline
