/*
 * Forwards calls to the wrapped device and stores the outcomes in recording_. The value queries
 * share record, descriptors and requests fill their own containers, and open, suspend and close
 * keep just a status. A repeated call overwrites the earlier outcome, so the recording holds the
 * last answer to each question.
 */
#include "platform/replay/RecordingUsbDevice.h"

namespace moorline {

namespace {

// Returns the status so that a getter can record and answer in one step. A failed value is stored
// as zero, so that whatever the out parameter held does not enter the recording.
template <class T> IOReturn record(IOReturn status, const T& value, RecordedValue<T>& slot) {
    slot.status = status;
    slot.value = status == kIOReturnSuccess ? value : T{};
    return status;
}

template <class T> void notAsked(RecordedValue<T>& slot) {
    slot.status = kIOReturnNotResponding;
}

} // namespace

// Slots default to success with a zero value, so each is first marked as not asked; otherwise an
// unasked query would replay as a real 0. device must not be null, since its name is read here.
RecordingUsbDevice::RecordingUsbDevice(std::shared_ptr<UsbDevice> device)
    : device_(std::move(device)) {
    notAsked(recording_.locationID);
    notAsked(recording_.speed);
    notAsked(recording_.address);
    notAsked(recording_.portInfo);
    notAsked(recording_.numberOfConfigurations);
    notAsked(recording_.currentConfiguration);
    recording_.name = device_->deviceName();
}

IOReturn RecordingUsbDevice::getLocationID(std::uint32_t& locationID) const {
    IOReturn status = device_->getLocationID(locationID);
    return record(status, locationID, recording_.locationID);
}

IOReturn RecordingUsbDevice::getDeviceSpeed(std::uint8_t& speed) const {
    IOReturn status = device_->getDeviceSpeed(speed);
    return record(status, speed, recording_.speed);
}

IOReturn RecordingUsbDevice::getDeviceAddress(std::uint16_t& address) const {
    IOReturn status = device_->getDeviceAddress(address);
    return record(status, address, recording_.address);
}

IOReturn RecordingUsbDevice::getUSBDeviceInformation(std::uint32_t& portInfo) const {
    IOReturn status = device_->getUSBDeviceInformation(portInfo);
    return record(status, portInfo, recording_.portInfo);
}

IOReturn RecordingUsbDevice::getNumberOfConfigurations(std::uint8_t& count) const {
    IOReturn status = device_->getNumberOfConfigurations(count);
    return record(status, count, recording_.numberOfConfigurations);
}

IOReturn RecordingUsbDevice::getConfigurationDescriptor(std::uint8_t index,
                                                        std::vector<std::uint8_t>& bytes) const {
    IOReturn status = device_->getConfigurationDescriptor(index, bytes);
    auto& configs = recording_.configurationDescriptors;
    // Indexes may be asked in any order: asking for 2 first grows the list to 3 and leaves 0 and 1
    // as not responding.
    if (configs.size() <= index)
        configs.resize(index + 1u, RecordedAnswer{kIOReturnNotResponding, {}});
    configs[index] =
        RecordedAnswer{status, status == kIOReturnSuccess ? bytes : std::vector<std::uint8_t>{}};
    return status;
}

IOReturn RecordingUsbDevice::getConfiguration(std::uint8_t& value) const {
    IOReturn status = device_->getConfiguration(value);
    return record(status, value, recording_.currentConfiguration);
}

IOReturn RecordingUsbDevice::deviceRequest(const UsbSetup& setup, std::span<std::uint8_t> buffer,
                                           std::uint32_t& bytesTransferred) {
    bytesTransferred = 0;
    IOReturn status = device_->deviceRequest(setup, buffer, bytesTransferred);
    RecordedAnswer answer{status, {}};
    // Bit 7 of bmRequestType marks a device-to-host transfer in USB. Only then is the buffer
    // recorded, even when the request failed.
    if (setup.bmRequestType & 0x80) {
        std::size_t count = bytesTransferred < buffer.size() ? bytesTransferred : buffer.size();
        answer.data.assign(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(count));
    }
    // wLength is part of the key, so reading 8 and then 18 bytes of one descriptor gives two
    // entries.
    RecordedRequestKey key{setup.bmRequestType, setup.bRequest, setup.wValue, setup.wIndex,
                           setup.wLength};
    recording_.requests[key] = std::move(answer);
    return status;
}

IOReturn RecordingUsbDevice::open() {
    return recording_.openStatus = device_->open();
}

// Suspending and resuming share one status, so the later call decides what replay returns for
// both.
IOReturn RecordingUsbDevice::suspend(bool suspended) {
    return recording_.suspendStatus = device_->suspend(suspended);
}

IOReturn RecordingUsbDevice::close() {
    return recording_.closeStatus = device_->close();
}

std::string RecordingUsbDevice::deviceName() const {
    return device_->deviceName();
}

} // namespace moorline
