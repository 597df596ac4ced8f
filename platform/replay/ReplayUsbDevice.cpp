/*
 * Plays a stored recording back through the device interface. Queries read their slot by way of
 * answer, and deviceRequest looks its answer up in the request map. State changes in two places:
 * open_ gates suspend and close, and the suspended bit in recording_.portInfo, which suspend
 * changes, gates deviceRequest.
 */
#include "platform/replay/ReplayUsbDevice.h"

#include <algorithm>
#include <cstring>

namespace moorline {

namespace {

// out is left untouched on failure.
template <class T> IOReturn answer(const RecordedValue<T>& recorded, T& out) {
    if (recorded.status == kIOReturnSuccess)
        out = recorded.value;
    return recorded.status;
}

} // namespace

ReplayUsbDevice::ReplayUsbDevice(RecordedDevice recording) : recording_(std::move(recording)) {}

IOReturn ReplayUsbDevice::getLocationID(std::uint32_t& locationID) const {
    return answer(recording_.locationID, locationID);
}

IOReturn ReplayUsbDevice::getDeviceSpeed(std::uint8_t& speed) const {
    return answer(recording_.speed, speed);
}

IOReturn ReplayUsbDevice::getDeviceAddress(std::uint16_t& address) const {
    return answer(recording_.address, address);
}

IOReturn ReplayUsbDevice::getUSBDeviceInformation(std::uint32_t& portInfo) const {
    return answer(recording_.portInfo, portInfo);
}

IOReturn ReplayUsbDevice::getNumberOfConfigurations(std::uint8_t& count) const {
    return answer(recording_.numberOfConfigurations, count);
}

IOReturn ReplayUsbDevice::getConfigurationDescriptor(std::uint8_t index,
                                                     std::vector<std::uint8_t>& bytes) const {
    if (index >= recording_.configurationDescriptors.size())
        return kIOReturnNotResponding;
    const RecordedAnswer& config = recording_.configurationDescriptors[index];
    if (config.status == kIOReturnSuccess)
        bytes = config.data;
    return config.status;
}

IOReturn ReplayUsbDevice::getConfiguration(std::uint8_t& value) const {
    return answer(recording_.currentConfiguration, value);
}

bool ReplayUsbDevice::isSuspended() const {
    // A port query that failed says nothing about suspension, so the device then counts as awake.
    return recording_.portInfo.status == kIOReturnSuccess &&
           (recording_.portInfo.value & kUSBPortSuspended) != 0;
}

IOReturn ReplayUsbDevice::deviceRequest(const UsbSetup& setup, std::span<std::uint8_t> buffer,
                                        std::uint32_t& bytesTransferred) {
    bytesTransferred = 0;
    if (isSuspended())
        return kIOReturnNotResponding;
    RecordedRequestKey key{setup.bmRequestType, setup.bRequest, setup.wValue, setup.wIndex,
                           setup.wLength};
    auto found = recording_.requests.find(key);
    if (found == recording_.requests.end()) {
        // The exact length is tried first, so a recorded short read wins over an entry without a
        // length, which serves as the fallback.
        key.wLength.reset();
        found = recording_.requests.find(key);
        if (found == recording_.requests.end())
            return kIOReturnNotResponding;
    }
    const RecordedAnswer& recorded = found->second;
    if (setup.bmRequestType & 0x80) {
        // Delivers the smallest of the three sizes: 18 recorded bytes, a wLength of 8 and a
        // 64-byte buffer give 8. A failed answer delivers its bytes too.
        std::size_t count = std::min(
            {recorded.data.size(), static_cast<std::size_t>(setup.wLength), buffer.size()});
        // memcpy must not get null pointers even for zero bytes, and an empty vector or span may
        // have one.
        if (count > 0)
            std::memcpy(buffer.data(), recorded.data.data(), count);
        bytesTransferred = static_cast<std::uint32_t>(count);
    }
    return recorded.status;
}

IOReturn ReplayUsbDevice::open() {
    // Only a recorded success opens the device; close likewise keeps it open when its recorded
    // status is a failure.
    if (recording_.openStatus == kIOReturnSuccess)
        open_ = true;
    return recording_.openStatus;
}

IOReturn ReplayUsbDevice::suspend(bool suspended) {
    if (!open_)
        return kIOReturnNotOpen;
    if (recording_.suspendStatus != kIOReturnSuccess)
        return recording_.suspendStatus;
    // With a failed port query there is no bit to change, and the call still succeeds. Otherwise
    // later port queries and requests see the new state.
    if (recording_.portInfo.status == kIOReturnSuccess) {
        if (suspended)
            recording_.portInfo.value |= kUSBPortSuspended;
        else
            recording_.portInfo.value &= ~kUSBPortSuspended;
    }
    return kIOReturnSuccess;
}

IOReturn ReplayUsbDevice::close() {
    if (!open_)
        return kIOReturnNotOpen;
    if (recording_.closeStatus == kIOReturnSuccess)
        open_ = false;
    return recording_.closeStatus;
}

} // namespace moorline
