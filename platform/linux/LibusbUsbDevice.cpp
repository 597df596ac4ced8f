#include "platform/linux/LibusbUsbDevice.h"

#include "platform/linux/UsbSysfsDecoding.h"

#include <libusb.h>

#include <algorithm>
#include <cstdio>

namespace moorline {

namespace {

// libusb_get_port_numbers allows up to 7 tiers below the root hub.
constexpr int kMaxPortDepth = 7;

} // namespace

void LibusbUsbDevice::DeviceUnref::operator()(libusb_device* device) const {
    libusb_unref_device(device);
}

void LibusbUsbDevice::HandleClose::operator()(libusb_device_handle* handle) const {
    libusb_close(handle);
}

LibusbUsbDevice::LibusbUsbDevice(std::shared_ptr<libusb_context> context, libusb_device* device,
                                 UsbSysfsSnapshot snapshot)
    : context_(std::move(context)), device_(libusb_ref_device(device)),
      snapshot_(std::move(snapshot)) {
    bus_ = libusb_get_bus_number(device);
    std::uint8_t ports[kMaxPortDepth] = {};
    const int depth = libusb_get_port_numbers(device, ports, kMaxPortDepth);
    portsKnown_ = depth >= 0;
    if (portsKnown_)
        ports_.assign(ports, ports + depth);
}

// The handle must close before the device reference and the context go.
LibusbUsbDevice::~LibusbUsbDevice() {
    handle_.reset();
    device_.reset();
}

IOReturn LibusbUsbDevice::ioReturnFromLibusb(int libusbError) {
    switch (libusbError) {
    case LIBUSB_SUCCESS:
        return kIOReturnSuccess;
    case LIBUSB_ERROR_ACCESS:
        return kIOReturnNotPrivileged;
    case LIBUSB_ERROR_NO_DEVICE:
    case LIBUSB_ERROR_NOT_FOUND:
        return kIOReturnNoDevice;
    case LIBUSB_ERROR_BUSY:
        return kIOReturnBusy;
    case LIBUSB_ERROR_TIMEOUT:
        return kIOUSBTransactionTimeout;
    case LIBUSB_ERROR_OVERFLOW:
        return kIOReturnOverrun;
    case LIBUSB_ERROR_PIPE:
        return kIOUSBPipeStalled;
    case LIBUSB_ERROR_INTERRUPTED:
        return kIOReturnAborted;
    case LIBUSB_ERROR_NO_MEM:
        return kIOReturnNoMemory;
    case LIBUSB_ERROR_NOT_SUPPORTED:
        return kIOReturnUnsupported;
    case LIBUSB_ERROR_INVALID_PARAM:
        return kIOReturnBadArgument;
    case LIBUSB_ERROR_IO:
        // The transfer failed on the wire or the node refused it: the device did not answer.
        return kIOReturnNotResponding;
    default:
        return kIOReturnError;
    }
}

IOReturn LibusbUsbDevice::getLocationID(std::uint32_t& locationID) const {
    if (!portsKnown_)
        return kIOReturnError;
    locationID = usbLocationID(bus_, ports_);
    return kIOReturnSuccess;
}

IOReturn LibusbUsbDevice::getDeviceSpeed(std::uint8_t& speed) const {
    switch (libusb_get_device_speed(device_.get())) {
    case LIBUSB_SPEED_LOW:
        speed = kUSBDeviceSpeedLow;
        return kIOReturnSuccess;
    case LIBUSB_SPEED_FULL:
        speed = kUSBDeviceSpeedFull;
        return kIOReturnSuccess;
    case LIBUSB_SPEED_HIGH:
        speed = kUSBDeviceSpeedHigh;
        return kIOReturnSuccess;
    case LIBUSB_SPEED_SUPER:
    case LIBUSB_SPEED_SUPER_PLUS:
        speed = kUSBDeviceSpeedSuper;
        return kIOReturnSuccess;
    default:
        break;
    }
    // libusb does not know every rate the kernel reports (20 Gbit/s and up); sysfs does.
    if (auto code = usbSpeedCodeFromSysfs(snapshot_.speed)) {
        speed = *code;
        return kIOReturnSuccess;
    }
    return kIOReturnUnsupported;
}

IOReturn LibusbUsbDevice::getDeviceAddress(std::uint16_t& address) const {
    address = libusb_get_device_address(device_.get());
    return kIOReturnSuccess;
}

IOReturn LibusbUsbDevice::getUSBDeviceInformation(std::uint32_t& portInfo) const {
    if (!snapshot_.present)
        return kIOReturnNoDevice;
    portInfo = usbPortInformation(snapshot_.portFacts);
    return kIOReturnSuccess;
}

IOReturn LibusbUsbDevice::getNumberOfConfigurations(std::uint8_t& count) const {
    libusb_device_descriptor descriptor{};
    const int result = libusb_get_device_descriptor(device_.get(), &descriptor);
    if (result != LIBUSB_SUCCESS)
        return ioReturnFromLibusb(result);
    count = descriptor.bNumConfigurations;
    return kIOReturnSuccess;
}

IOReturn LibusbUsbDevice::getConfigurationDescriptor(std::uint8_t index,
                                                     std::vector<std::uint8_t>& bytes) const {
    if (index < snapshot_.descriptors.configurations.size()) {
        bytes = snapshot_.descriptors.configurations[index];
        return kIOReturnSuccess;
    }
    std::uint8_t count = 0;
    if (getNumberOfConfigurations(count) == kIOReturnSuccess && index >= count)
        return kIOUSBConfigNotFound;
    // Announced, but the kernel's copy is missing or was cut short.
    return kIOReturnError;
}

IOReturn LibusbUsbDevice::getConfiguration(std::uint8_t& value) const {
    if (!snapshot_.configurationValue)
        return kIOReturnError;
    value = *snapshot_.configurationValue;
    return kIOReturnSuccess;
}

IOReturn LibusbUsbDevice::deviceRequest(const UsbSetup& setup, std::span<std::uint8_t> buffer,
                                        std::uint32_t& bytesTransferred) {
    bytesTransferred = 0;
    if (auto answer = answerFromKernelCopy(snapshot_.descriptors, snapshot_.configurationValue,
                                           setup, buffer, bytesTransferred)) {
        return *answer;
    }
    if (IOReturn opened = open(); opened != kIOReturnSuccess)
        return opened;
    const auto length =
        static_cast<std::uint16_t>(std::min<std::size_t>(setup.wLength, buffer.size()));
    const int result =
        libusb_control_transfer(handle_.get(), setup.bmRequestType, setup.bRequest, setup.wValue,
                                setup.wIndex, buffer.data(), length, kRequestTimeoutMs);
    if (result < 0)
        return ioReturnFromLibusb(result);
    bytesTransferred = static_cast<std::uint32_t>(result);
    return kIOReturnSuccess;
}

IOReturn LibusbUsbDevice::open() {
    if (handle_)
        return kIOReturnSuccess;
    libusb_device_handle* handle = nullptr;
    const int result = libusb_open(device_.get(), &handle);
    if (result != LIBUSB_SUCCESS)
        return ioReturnFromLibusb(result);
    handle_.reset(handle);
    return kIOReturnSuccess;
}

IOReturn LibusbUsbDevice::suspend(bool /*suspended*/) {
    return kIOReturnUnsupported;
}

IOReturn LibusbUsbDevice::close() {
    handle_.reset();
    return kIOReturnSuccess;
}

std::string LibusbUsbDevice::deviceName() const {
    return snapshot_.product;
}

std::string LibusbUsbDevice::deviceNode() const {
    char node[32];
    std::snprintf(node, sizeof node, "/dev/bus/usb/%03u/%03u", unsigned{bus_},
                  unsigned{libusb_get_device_address(device_.get())});
    return node;
}

} // namespace moorline
