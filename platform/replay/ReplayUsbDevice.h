#pragma once

#include "platform/UsbHost.h"
#include "platform/replay/RecordedDevice.h"

namespace moorline {

// A device that answers from a recording. A request the recording does not answer gets
// kIOReturnNotResponding. While the port reports it suspended it answers no request;
// suspend(false) (when the recording lets it succeed) resumes it, suspend(true) suspends it.
class ReplayUsbDevice : public UsbDevice {
public:
    explicit ReplayUsbDevice(RecordedDevice recording);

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
    std::string deviceName() const override { return recording_.name; }

    const RecordedDevice& recording() const { return recording_; }
    bool isSuspended() const;

private:
    RecordedDevice recording_;
    bool open_ = false;
};

} // namespace moorline
