#include "tests/integration/umockdev/LinuxBusView.h"

#include "platform/linux/UsbSysfsDecoding.h"

#include <algorithm>
#include <optional>
#include <tuple>

namespace moorline::testing {

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kDeviceDescriptorLength = 18;

// The longest successful answer to a standard GET_DESCRIPTOR of this type and index.
std::optional<Bytes> recordedDescriptor(const RecordedDevice& device, std::uint8_t type,
                                        std::uint8_t index) {
    std::optional<Bytes> best;
    for (const auto& [key, answer] : device.requests) {
        if (key.bmRequestType == 0x80 && key.bRequest == 6 && key.wValue == ((type << 8) | index) &&
            key.wIndex == 0 && answer.status == kIOReturnSuccess &&
            (!best || answer.data.size() > best->size()))
            best = answer.data;
    }
    return best;
}

std::optional<std::uint8_t> recordedConfigurationValue(const RecordedDevice& device) {
    for (const auto& [key, answer] : device.requests) {
        if (key.bmRequestType == 0x80 && key.bRequest == 8 && answer.status == kIOReturnSuccess &&
            !answer.data.empty())
            return answer.data[0];
    }
    if (device.currentConfiguration.status == kIOReturnSuccess)
        return device.currentConfiguration.value;
    return std::nullopt;
}

std::vector<std::uint8_t> portsOf(std::uint32_t locationID) {
    std::vector<std::uint8_t> ports;
    for (int shift = 20; shift >= 0; shift -= 4) {
        const auto port = static_cast<std::uint8_t>((locationID >> shift) & 0xF);
        if (port == 0)
            break;
        ports.push_back(port);
    }
    return ports;
}

std::string speedText(const RecordedValue<std::uint8_t>& speed) {
    if (speed.status != kIOReturnSuccess)
        return "unknown";
    switch (speed.value) {
    case kUSBDeviceSpeedLow:
        return "1.5";
    case kUSBDeviceSpeedFull:
        return "12";
    case kUSBDeviceSpeedHigh:
        return "480";
    default:
        return "5000";
    }
}

RecordedRequestKey anyLength(std::uint8_t requestType, std::uint8_t request, std::uint16_t value) {
    return {requestType, request, value, 0, std::nullopt};
}

} // namespace

LinuxBusView linuxBusView(const RecordedBus& recording) {
    LinuxBusView view;
    std::uint8_t spareAddress = 100;
    for (const RecordedDevice& recorded : recording.devices) {
        const auto device = recordedDescriptor(recorded, 1, 0);
        if (recorded.locationID.status != kIOReturnSuccess || !device ||
            device->size() < kDeviceDescriptorLength)
            continue;
        const std::uint8_t configurations = (*device)[17];
        Bytes descriptors(device->begin(), device->begin() + kDeviceDescriptorLength);
        std::vector<Bytes> configurationCopies;
        for (std::uint8_t i = 0; i < configurations; ++i) {
            if (i >= recorded.configurationDescriptors.size() ||
                recorded.configurationDescriptors[i].status != kIOReturnSuccess)
                break;
            configurationCopies.push_back(recorded.configurationDescriptors[i].data);
        }
        // The kernel does not list a device whose configurations it could not read.
        if (configurationCopies.size() != configurations)
            continue;
        for (const Bytes& copy : configurationCopies)
            descriptors.insert(descriptors.end(), copy.begin(), copy.end());

        UmockdevUsbDevice sysfs;
        sysfs.bus = static_cast<std::uint8_t>(recorded.locationID.value >> 24);
        sysfs.ports = portsOf(recorded.locationID.value);
        sysfs.devnum = recorded.address.status == kIOReturnSuccess
                           ? static_cast<std::uint8_t>(recorded.address.value)
                           : spareAddress++;
        sysfs.speed = speedText(recorded.speed);
        sysfs.product = recorded.name;
        sysfs.descriptors = descriptors;
        sysfs.configurationValue = recordedConfigurationValue(recorded).value_or(1);
        const std::uint32_t flags =
            recorded.portInfo.status == kIOReturnSuccess ? recorded.portInfo.value : 0;
        const bool rootHub = sysfs.ports.empty();
        sysfs.removable = (flags & kUSBPortCaptive)                        ? "fixed"
                          : (rootHub && !(flags & kUSBPortRootHubBuiltIn)) ? "removable"
                                                                           : "unknown";
        // A device recorded suspended sits runtime-suspended in the tree.
        sysfs.runtimeStatus = (flags & kUSBPortSuspended) ? "suspended" : "active";
        sysfs.connectType = (flags & kUSBPortInternal) ? "hardwired" : "";

        RecordedDevice expected;
        expected.name = recorded.name;
        expected.locationID = recorded.locationID;
        const auto speed = usbSpeedCodeFromSysfs(sysfs.speed);
        expected.speed = {speed ? kIOReturnSuccess : kIOReturnUnsupported, speed.value_or(0)};
        expected.address = {kIOReturnSuccess, sysfs.devnum};
        // Runtime suspend is transparent on Linux: the device is connected and enabled, never
        // Suspended, so it is expected to probe like an awake one.
        expected.portInfo = {kIOReturnSuccess,
                             usbPortInformation({rootHub, sysfs.ports.size() == 1, sysfs.removable,
                                                 sysfs.connectType})};
        expected.numberOfConfigurations = {kIOReturnSuccess, configurations};
        expected.currentConfiguration = {kIOReturnSuccess, *sysfs.configurationValue};
        for (std::uint8_t i = 0; i < configurations; ++i) {
            expected.configurationDescriptors.push_back({kIOReturnSuccess, configurationCopies[i]});
            expected.requests[anyLength(0x80, 6, static_cast<std::uint16_t>(0x0200 | i))] = {
                kIOReturnSuccess, configurationCopies[i]};
        }
        expected.requests[anyLength(0x80, 6, 0x0100)] = {
            kIOReturnSuccess, Bytes(device->begin(), device->begin() + kDeviceDescriptorLength)};
        expected.requests[anyLength(0x80, 8, 0)] = {kIOReturnSuccess, {*sysfs.configurationValue}};
        expected.suspendStatus = kIOReturnUnsupported;

        view.sysfs.push_back(std::move(sysfs));
        view.expected.devices.push_back(std::move(expected));
    }

    // The adapter lists in bus and port order.
    std::vector<std::size_t> order(view.sysfs.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return std::tie(view.sysfs[a].bus, view.sysfs[a].ports) <
               std::tie(view.sysfs[b].bus, view.sysfs[b].ports);
    });
    LinuxBusView sorted;
    for (std::size_t i : order) {
        sorted.sysfs.push_back(view.sysfs[i]);
        sorted.expected.devices.push_back(view.expected.devices[i]);
    }
    return sorted;
}

} // namespace moorline::testing
