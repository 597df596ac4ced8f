/*
 * Answers queries about one USB device from libusb, from the facts and answers kept for its
 * connection, and only as a last resort from the device itself. A request passes from the kernel's
 * descriptors to the kept answers, then to the kernel's strings and HID reports, and finally to a
 * control transfer. answerOnce and kernelString call each other, because a kernel string can be
 * used only once the language table is known. The device node is opened by the first transfer that
 * needs it, and objects sharing a connection also share its answers and its remembered failure.
 */
#include "platform/linux/LibusbUsbDevice.h"

#include "platform/linux/UsbSysfsDecoding.h"

#include <libusb.h>

#include <algorithm>
#include <cstdio>

namespace moorline {

namespace {

// libusb_get_port_numbers allows up to 7 tiers below the root hub.
constexpr int kMaxPortDepth = 7;

// In a request type, bit 7 means device to host and the low bits name the recipient: 0 for the
// device, 1 for an interface.
constexpr std::uint8_t kStandardDeviceIn = 0x80;
constexpr std::uint8_t kStandardInterfaceIn = 0x81;
constexpr std::uint8_t kGetDescriptor = 6;
constexpr std::uint8_t kStringDescriptorType = 3;
constexpr std::uint8_t kHidReportDescriptorType = 0x22;
// The kernel's generic HID driver keeps the report descriptor as the device gave it; other HID
// drivers may rewrite theirs ("report fixups"), so only this one's copy stands for the device.
constexpr const char* kGenericHidDriver = "hid-generic";
// The language table is asked for as the kernel asks for it: up to 255 bytes.
constexpr UsbSetup kLanguageTableRequest{kStandardDeviceIn, kGetDescriptor,
                                         kStringDescriptorType << 8, 0, 255};

} // namespace

// Gives back the reference that the constructor took with libusb_ref_device.
void LibusbUsbDevice::DeviceUnref::operator()(libusb_device* device) const {
    libusb_unref_device(device);
}

void LibusbUsbDevice::HandleClose::operator()(libusb_device_handle* handle) const {
    libusb_close(handle);
}

// Takes a device reference of its own, so the caller may free the list the device came from. The
// connection is shared with other objects for the same connection, while the configuration value
// belongs to this listing.
LibusbUsbDevice::LibusbUsbDevice(std::shared_ptr<libusb_context> context, libusb_device* device,
                                 std::shared_ptr<UsbConnectionCache> connection,
                                 std::optional<std::uint8_t> configurationValue,
                                 SysfsUsbReader sysfs, unsigned requestTimeoutMs)
    : context_(std::move(context)), device_(libusb_ref_device(device)),
      connection_(std::move(connection)), configurationValue_(configurationValue),
      sysfs_(std::move(sysfs)), requestTimeoutMs_(requestTimeoutMs) {
    bus_ = libusb_get_bus_number(device);
    std::uint8_t ports[kMaxPortDepth] = {};
    // A root hub has depth 0 and an error is negative. portsKnown_ keeps the two apart, since both
    // leave ports_ empty.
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

// Expects a result code, not a byte count. Codes without a case, LIBUSB_ERROR_OTHER among them,
// become the general kIOReturnError.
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

// An empty path stands for a root hub, so a path that could not be read must fail here rather than
// pass for one. locationID is then left untouched.
IOReturn LibusbUsbDevice::getLocationID(std::uint32_t& locationID) const {
    if (!portsKnown_)
        return kIOReturnError;
    locationID = usbLocationID(bus_, ports_);
    return kIOReturnSuccess;
}

// Both SuperSpeed rates that libusb names give the same code. A speed libusb cannot name is looked
// up in the connection's sysfs facts, and speed is set only on success.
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
    if (auto code = usbSpeedCodeFromSysfs(connection_->facts().speed)) {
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
    if (!connection_->facts().present)
        return kIOReturnNoDevice;
    portInfo = usbPortInformation(connection_->facts().portFacts);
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

// Serves the kernel's copy by zero-based index, not by configuration value. The two failures
// differ: on a device that announces one configuration, index 1 gives kIOUSBConfigNotFound, while
// index 0 without a copy gives kIOReturnError.
IOReturn LibusbUsbDevice::getConfigurationDescriptor(std::uint8_t index,
                                                     std::vector<std::uint8_t>& bytes) const {
    const auto& configurations = connection_->facts().descriptors.configurations;
    if (index < configurations.size()) {
        bytes = configurations[index];
        return kIOReturnSuccess;
    }
    std::uint8_t count = 0;
    if (getNumberOfConfigurations(count) == kIOReturnSuccess && index >= count)
        return kIOUSBConfigNotFound;
    // Announced, but the kernel's copy is missing or was cut short.
    return kIOReturnError;
}

// The value was read when the bus was listed, so a later change of configuration shows only in an
// object from a new listing.
IOReturn LibusbUsbDevice::getConfiguration(std::uint8_t& value) const {
    if (!configurationValue_)
        return kIOReturnError;
    value = *configurationValue_;
    return kIOReturnSuccess;
}

IOReturn LibusbUsbDevice::deviceRequest(const UsbSetup& setup, std::span<std::uint8_t> buffer,
                                        std::uint32_t& bytesTransferred) {
    bytesTransferred = 0;
    // Comes before any check of the device's state, so what the kernel holds can be answered even
    // after the device stopped responding.
    if (auto answer = answerFromKernelCopy(connection_->facts().descriptors, configurationValue_,
                                           setup, buffer, bytesTransferred)) {
        return *answer;
    }
    // Requests the cache does not keep go to the device each time they are made.
    if (!UsbConnectionCache::keepsAnswerTo(setup))
        return transfer(setup, buffer, bytesTransferred);
    // The kept answer may be a failure, so its status is handed on together with its data.
    const UsbAnswer& answer = answerOnce(setup);
    return usbDeliverAnswer(answer.status, answer.data, setup, buffer, bytesTransferred);
}

// The reference points to the answer kept in the connection. Failures are kept too, so a
// descriptor the device refused is not asked for again while the connection lasts.
const UsbAnswer& LibusbUsbDevice::answerOnce(const UsbSetup& setup) {
    if (const UsbAnswer* kept = connection_->find(setup))
        return *kept;
    // This call may come back into answerOnce for the language table and store that entry first.
    // askDevice runs only when the kernel has no usable answer.
    auto answer = kernelAnswer(setup);
    return connection_->keep(setup, answer ? std::move(*answer) : askDevice(setup));
}

std::optional<UsbAnswer> LibusbUsbDevice::kernelAnswer(const UsbSetup& setup) {
    // The high byte of wValue is the descriptor type and the low byte its index: 0x0302 asks for
    // string 2. String index 0 is the language table, which is left to the device; this also ends
    // the recursion that starts in kernelString.
    const auto type = static_cast<std::uint8_t>(setup.wValue >> 8);
    const auto index = static_cast<std::uint8_t>(setup.wValue & 0xFF);
    if (setup.bmRequestType == kStandardDeviceIn && type == kStringDescriptorType && index != 0)
        return kernelString(index, setup.wIndex, setup.wLength);
    // For an interface request wIndex carries the interface number; for a string request it
    // carries the language.
    if (setup.bmRequestType == kStandardInterfaceIn && type == kHidReportDescriptorType &&
        index == 0)
        return kernelReport(setup.wIndex, setup.wLength);
    return std::nullopt;
}

// Returns nullopt whenever the kernel's text cannot stand for the device's answer, and answerOnce
// then asks the device.
std::optional<UsbAnswer> LibusbUsbDevice::kernelString(std::uint8_t index, std::uint16_t language,
                                                       std::uint16_t length) {
    const UsbSysfsSnapshot& facts = connection_->facts();
    if (!kernelStrings_)
        kernelStrings_ = sysfs_.strings(bus_, ports_, facts.descriptors, configurationValue_);
    const auto text =
        usbKernelStringText(*kernelStrings_, facts.descriptors, configurationValue_, index);
    // Tested before the language table is fetched, so a string the kernel lacks causes no extra
    // request here.
    if (!text)
        return std::nullopt;
    // The kernel's text is the string in the device's first language only; the language table
    // that says which one that is comes from the device, once per connection.
    const UsbAnswer& table = answerOnce(kLanguageTableRequest);
    // The same text in another language may differ, so a request for any language but the kernel's
    // goes to the device.
    if (usbKernelStringLanguage(table.status, table.data) != language)
        return std::nullopt;
    auto descriptor = usbStringDescriptor(*text);
    if (!descriptor)
        return std::nullopt;
    // A device sends no more than wLength bytes, and the copy is cut the same way. "AB" makes a
    // 6-byte descriptor, of which a request for 2 bytes gets only the length and type.
    descriptor->resize(std::min<std::size_t>(descriptor->size(), length));
    return UsbAnswer{kIOReturnSuccess, std::move(*descriptor)};
}

std::optional<UsbAnswer> LibusbUsbDevice::kernelReport(std::uint16_t interface,
                                                       std::uint16_t length) {
    // Interface numbers are one byte wide, and the cast below would turn 0x101 into 1.
    // Configuration value 0 means the device is not configured and so has no active interfaces.
    if (interface > 0xFF || !configurationValue_ || *configurationValue_ == 0)
        return std::nullopt;
    auto copy =
        sysfs_.hidReport(bus_, ports_, *configurationValue_, static_cast<std::uint8_t>(interface));
    // The driver read as many bytes as the HID descriptor announced, which is what the probe
    // asks for; a longer request could reach past the kernel's copy.
    if (!copy || copy->driver != kGenericHidDriver || length > copy->report.size())
        return std::nullopt;
    // With a 52-byte copy, a request for 20 bytes gets the first 20, while one for 64 was already
    // turned down above and goes to the device.
    copy->report.resize(length);
    return UsbAnswer{kIOReturnSuccess, std::move(copy->report)};
}

// Gives the transfer room for wLength bytes, then cuts the data to what arrived. A failed transfer
// reports 0 bytes, so its answer carries a status and no data.
UsbAnswer LibusbUsbDevice::askDevice(const UsbSetup& setup) {
    UsbAnswer answer;
    answer.data.resize(setup.wLength);
    std::uint32_t transferred = 0;
    answer.status = transfer(setup, answer.data, transferred);
    answer.data.resize(std::min<std::size_t>(transferred, answer.data.size()));
    return answer;
}

// bytesTransferred is 0 on each failure path, since it is set to the real count only after the
// transfer has succeeded.
IOReturn LibusbUsbDevice::transfer(const UsbSetup& setup, std::span<std::uint8_t> buffer,
                                   std::uint32_t& bytesTransferred) {
    bytesTransferred = 0;
    // Checked before open(), so a device that already timed out or left costs neither an open nor
    // another wait.
    if (auto failure = connection_->deviceFailure())
        return *failure;
    if (IOReturn opened = open(); opened != kIOReturnSuccess)
        return opened;
    // Bounded by both the request and the buffer, so libusb cannot write past the buffer: wLength
    // 255 with a 64-byte buffer asks for 64.
    const auto length =
        static_cast<std::uint16_t>(std::min<std::size_t>(setup.wLength, buffer.size()));
    // Blocks for up to requestTimeoutMs_. To libusb a timeout of 0 means waiting without limit, so
    // that value would remove the bound.
    const int result =
        libusb_control_transfer(handle_.get(), setup.bmRequestType, setup.bRequest, setup.wValue,
                                setup.wIndex, buffer.data(), length, requestTimeoutMs_);
    if (result < 0) {
        // A device that let one request time out, or that left, is not asked again in this
        // connection: that keeps a hung device from costing a timeout per request.
        if (result == LIBUSB_ERROR_TIMEOUT || result == LIBUSB_ERROR_NO_DEVICE)
            connection_->setDeviceFailure(ioReturnFromLibusb(result));
        return ioReturnFromLibusb(result);
    }
    bytesTransferred = static_cast<std::uint32_t>(result);
    return kIOReturnSuccess;
}

// Does nothing when already open. A failed open is not recorded as a device failure, so the next
// transfer tries again.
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

// Closes only the handle. A later transfer opens the node again, and the connection's kept answers
// stay.
IOReturn LibusbUsbDevice::close() {
    handle_.reset();
    return kIOReturnSuccess;
}

std::string LibusbUsbDevice::deviceName() const {
    return connection_->facts().product;
}

std::string LibusbUsbDevice::deviceNode() const {
    // The longest result, "/dev/bus/usb/255/255", takes 21 bytes with its terminator. Bus 1 with
    // address 12 gives "/dev/bus/usb/001/012".
    char node[32];
    std::snprintf(node, sizeof node, "/dev/bus/usb/%03u/%03u", unsigned{bus_},
                  unsigned{libusb_get_device_address(device_.get())});
    return node;
}

} // namespace moorline
