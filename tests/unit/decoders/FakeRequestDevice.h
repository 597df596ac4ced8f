#pragma once

#include "platform/UsbHost.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

namespace moorline::test {

// A device that answers control requests from a table of canned replies; every request is
// logged so tests can tell whether a decoder asked the device at all.
class FakeRequestDevice : public UsbDevice {
public:
    struct Reply {
        std::vector<std::uint8_t> bytes;
        IOReturn result = kIOReturnSuccess;
    };

    void answer(const UsbSetup& setup, std::vector<std::uint8_t> bytes,
                IOReturn result = kIOReturnSuccess) {
        replies_[key(setup)] = Reply{std::move(bytes), result};
    }
    const std::vector<UsbSetup>& requests() const { return requests_; }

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
        requests_.push_back(setup);
        bytesTransferred = 0;
        auto it = replies_.find(key(setup));
        if (it == replies_.end())
            return kIOReturnNotResponding;
        std::size_t count = std::min<std::size_t>(
            {it->second.bytes.size(), buffer.size(), static_cast<std::size_t>(setup.wLength)});
        std::copy_n(it->second.bytes.begin(), count, buffer.begin());
        bytesTransferred = static_cast<std::uint32_t>(count);
        return it->second.result;
    }

    IOReturn open() override { return kIOReturnSuccess; }
    IOReturn suspend(bool) override { return kIOReturnSuccess; }
    IOReturn close() override { return kIOReturnSuccess; }
    std::string deviceName() const override { return "Fake"; }

private:
    using Key = std::tuple<std::uint8_t, std::uint8_t, std::uint16_t, std::uint16_t>;
    static Key key(const UsbSetup& s) { return {s.bmRequestType, s.bRequest, s.wValue, s.wIndex}; }

    std::map<Key, Reply> replies_;
    std::vector<UsbSetup> requests_;
};

} // namespace moorline::test
