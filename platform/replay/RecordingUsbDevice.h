#pragma once

#include "platform/UsbHost.h"
#include "platform/replay/RecordedDevice.h"

#include <memory>

namespace moorline {

// Passes every call through to a device and records each answer, so that a recording is
// taken at the lowest call and replays exactly what the device said. Requests are recorded
// under their full setup fields; a repeated request keeps its latest answer.
class RecordingUsbDevice : public UsbDevice {
public:
    explicit RecordingUsbDevice(std::shared_ptr<UsbDevice> device);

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
    IOReturn open() override;
    IOReturn suspend(bool suspended) override;
    IOReturn close() override;
    std::string deviceName() const override;

    // What has been recorded so far. Queries never asked read as not responding.
    const RecordedDevice& recording() const { return recording_; }

private:
    std::shared_ptr<UsbDevice> device_;
    // Recording is a side effect of const queries.
    mutable RecordedDevice recording_;
};

} // namespace moorline
