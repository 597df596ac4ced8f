// A full probe of one device whose answers are arbitrary bytes: device, configuration,
// other-speed, qualifier, BOS, hub, string and report descriptors, each with an arbitrary
// status. The input is: speed byte, port-flag byte, GET_CONFIGURATION byte, then slots of
// [length lo, length hi, status selector, bytes...] in the order of kSlots.
#include "monitor/usbprobe/BusProber.h"
#include "platform/replay/ReplayUsbHost.h"

#include <cstddef>
#include <cstdint>

namespace {

using namespace moorline;

struct Slot {
    std::uint8_t requestType;
    std::uint16_t value;
    std::uint16_t index;
};

constexpr Slot kSlots[] = {
    {0x80, 0x0100, 0},      {0x80, 0x0200, 0},      {0x80, 0x0201, 0},      {0x80, 0x0F00, 0},
    {0xA0, 0x2900, 0},      {0xA0, 0x2A00, 0},      {0x80, 0x0600, 0},      {0x80, 0x0700, 0},
    {0x80, 0x0301, 0x0409}, {0x80, 0x0302, 0x0409}, {0x80, 0x0303, 0x0409}, {0x81, 0x2200, 0},
    {0x81, 0x2200, 1},
};

constexpr IOReturn kStatuses[] = {kIOReturnSuccess, kIOReturnOverrun, kIOUSBPipeStalled,
                                  kIOReturnNotResponding};

class Listener : public BusProberListener {
public:
    void busProberInformationDidChange(BusProber&) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3)
        return 0;
    RecordedDevice device;
    device.name = "Fuzzed Device";
    device.locationID = {kIOReturnSuccess, 0x01100000};
    device.speed = {kIOReturnSuccess, static_cast<std::uint8_t>(data[0] & 3)};
    device.address = {kIOReturnSuccess, 2};
    device.portInfo = {kIOReturnSuccess, data[1]};
    device.currentConfiguration = {kIOReturnSuccess, data[2]};
    device.requests[RecordedRequestKey{0x80, 8, 0, 0, 1}] = RecordedAnswer{0, {data[2]}};

    std::size_t offset = 3;
    for (const Slot& slot : kSlots) {
        if (offset + 3 > size)
            break;
        std::size_t length = data[offset] | (data[offset + 1] << 8);
        IOReturn status = kStatuses[data[offset + 2] & 3];
        offset += 3;
        if (length > size - offset)
            length = size - offset;
        RecordedAnswer answer{status,
                              std::vector<std::uint8_t>(data + offset, data + offset + length)};
        offset += length;
        device.requests[RecordedRequestKey{slot.requestType, 6, slot.value, slot.index,
                                           std::nullopt}] = answer;
        // The platform's copies of the configurations are the same bytes.
        if (slot.requestType == 0x80 && (slot.value >> 8) == 2)
            device.configurationDescriptors.push_back(answer);
    }
    device.numberOfConfigurations = {
        kIOReturnSuccess, static_cast<std::uint8_t>(device.configurationDescriptors.size())};

    RecordedBus bus;
    bus.devices.push_back(device);
    ReplayUsbHost host(bus);
    Listener listener;
    BusProbeDeviceList devices;
    // Resuming suspended devices is allowed, so suspended inputs are probed too.
    auto prober = BusProber::initWithListener(&listener, devices, host, [](const std::string& key) {
        return key == "BusProbeSuspended";
    });
    prober->refreshData(true);
    for (const auto& probed : devices) {
        (void)probed.description();
        (void)probed.dictionaryVersionOfMe().dump(-1, ' ', false, Json::error_handler_t::replace);
    }
    return 0;
}
