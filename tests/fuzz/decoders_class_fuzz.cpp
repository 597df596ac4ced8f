// Every class-specific decoder over arbitrary bytes. Input: a decoder selector, the interface's
// class, subclass and protocol, a current-configuration flag, then the descriptor (as long as
// its own length byte says); whatever follows is the device's answer to any request, so a HID
// descriptor's report descriptor comes from the input too.
#include "monitor/usbprobe/BusProbeClass.h"
#include "monitor/usbprobe/BusProbeDevice.h"
#include "monitor/usbprobe/DecodeAudioInterfaceDescriptor.h"
#include "monitor/usbprobe/DecodeCommClassDescriptor.h"
#include "monitor/usbprobe/DecodeHIDDescriptor.h"
#include "monitor/usbprobe/DecodeMidiStreamingDescriptor.h"
#include "monitor/usbprobe/DecodeVideoInterfaceDescriptor.h"
#include "platform/UsbHost.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

namespace {

using namespace moorline;

// Answers every control request with the same bytes.
class AnsweringDevice : public UsbDevice {
public:
    // Holds a view, not a copy, so the fuzz input must outlive this object; both live until the
    // entry point returns.
    explicit AnsweringDevice(std::span<const std::uint8_t> answer) : answer_(answer) {}

    // The getters fail on purpose, leaving deviceRequest as the one call here that hands input
    // bytes to a decoder.
    IOReturn getLocationID(std::uint32_t&) const override { return kIOReturnUnsupported; }
    IOReturn getDeviceSpeed(std::uint8_t&) const override { return kIOReturnUnsupported; }
    IOReturn getDeviceAddress(std::uint16_t&) const override { return kIOReturnUnsupported; }
    IOReturn getUSBDeviceInformation(std::uint32_t&) const override { return kIOReturnUnsupported; }
    IOReturn getNumberOfConfigurations(std::uint8_t&) const override {
        return kIOReturnUnsupported;
    }
    IOReturn getConfigurationDescriptor(std::uint8_t, std::vector<std::uint8_t>&) const override {
        return kIOReturnUnsupported;
    }
    IOReturn getConfiguration(std::uint8_t&) const override { return kIOReturnUnsupported; }
    IOReturn deviceRequest(const UsbSetup& setup, std::span<std::uint8_t> buffer,
                           std::uint32_t& bytesTransferred) override {
        // The smallest of the three bounds the copy: a 10-byte answer, a 64-byte buffer and a
        // wLength of 9 transfer 9 bytes. A short or empty answer still succeeds, with the lower
        // count in bytesTransferred.
        std::size_t count =
            std::min({answer_.size(), buffer.size(), static_cast<std::size_t>(setup.wLength)});
        std::copy_n(answer_.begin(), count, buffer.begin());
        bytesTransferred = static_cast<std::uint32_t>(count);
        return kIOReturnSuccess;
    }
    IOReturn open() override { return kIOReturnSuccess; }
    IOReturn suspend(bool) override { return kIOReturnSuccess; }
    IOReturn close() override { return kIOReturnSuccess; }
    std::string deviceName() const override { return {}; }

private:
    std::span<const std::uint8_t> answer_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr std::size_t kHeader = 5;
    // Guards the reads of data[0] to data[4] below. Exactly five bytes pass and give an empty
    // descriptor and an empty answer.
    if (size < kHeader)
        return 0;
    std::span<const std::uint8_t> rest(data + kHeader, size - kHeader);
    // The length byte counts itself and is capped at what is left: 9 with 6 bytes remaining gives
    // a 6-byte descriptor and no answer. A zero gives an empty descriptor, and the zero byte then
    // starts the answer.
    std::size_t descLength = rest.empty() ? 0 : std::min<std::size_t>(rest[0], rest.size());
    DescriptorBytes desc(rest.first(descLength));
    AnsweringDevice usb(rest.subspan(descLength));

    BusProbeDevice device;
    device.addProperty("Configuration", "", 0);
    device.addProperty("Interface", "", 1);
    device.setLastInterfaceClassInfo(BusProbeClass::withClass(data[1], data[2], data[3]));
    // Byte 4 serves twice: the upper seven bits are the interface number (0 to 127), bit 0 the HID
    // flag. So 7 means interface 3 with the flag set.
    device.setCurrentInterfaceNumber(data[4] >> 1);

    // The remainder maps every selector byte to a decoder; 6 gives case 2.
    switch (data[0] % 4) {
    case 0:
        DecodeHIDDescriptor::decodeBytes(desc, device, usb, data[4] & 1);
        break;
    case 1:
        DecodeCommClassDescriptor::decodeBytes(desc, device, usb);
        break;
    case 2:
        // Subclass 3 is MIDI streaming in the USB audio class. The class byte is not consulted, so
        // a decoder also runs under unrelated class information.
        if (data[2] == 3)
            DecodeMidiStreamingDescriptor::decodeBytes(desc, device, usb);
        else
            DecodeAudioInterfaceDescriptor::decodeBytes(desc, device);
        break;
    default:
        DecodeVideoInterfaceDescriptor::decodeBytes(desc, device, usb);
        break;
    }
    // Decoded output is not checked; a failure shows only as a crash or a sanitizer report.
    return 0;
}
