/*
 * Turns a recorded bus into what Linux would show of the same devices. linuxBusView() goes through
 * the recording, leaves out devices the kernel would not list, and builds for each of the rest its
 * sysfs entry, the answers expected from the kernel's copies alone, and those expected when the
 * device can be asked too. addKernelCopies() supplies the strings, interfaces and HID reports and
 * notes which strings the kernel holds. The results go into five parallel lists in which one index
 * means one device, so the closing sort must move all five together.
 */
#include "tests/integration/umockdev/LinuxBusView.h"

#include "platform/linux/UsbSysfsDecoding.h"

#include <algorithm>
#include <optional>
#include <set>
#include <tuple>

namespace moorline::testing {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Also the bound that makes the fixed offsets 14 to 17, read further down, valid.
constexpr std::size_t kDeviceDescriptorLength = 18;

// The longest successful answer to a GET_DESCRIPTOR of this type and index.
std::optional<Bytes> recordedDescriptor(const RecordedDevice& device, std::uint8_t type,
                                        std::uint8_t index, std::uint16_t wIndex = 0,
                                        std::uint8_t requestType = 0x80) {
    // The same descriptor may be recorded several times with different lengths, for example a
    // 2-byte header and then the whole. The longest answer is taken as the complete one; without a
    // successful answer the result stays empty.
    std::optional<Bytes> best;
    for (const auto& [key, answer] : device.requests) {
        if (key.bmRequestType == requestType && key.bRequest == 6 &&
            key.wValue == ((type << 8) | index) && key.wIndex == wIndex &&
            answer.status == kIOReturnSuccess && (!best || answer.data.size() > best->size()))
            best = answer.data;
    }
    return best;
}

// The language the kernel reads strings in: the first of the device's table.
std::optional<std::uint16_t> kernelLanguage(const RecordedDevice& device) {
    // The language table is string descriptor 0. A device that never answered for it gets no
    // language, and kernelText() then yields no strings at all.
    const auto table = recordedDescriptor(device, 3, 0);
    if (!table)
        return std::nullopt;
    // Too short to hold one language after the 2-byte header; US English is assumed.
    if (table->size() < 4)
        return 0x0409;
    // Little-endian: a table of 06 03 07 04 09 04 gives 0x0407, and the second entry is ignored.
    return static_cast<std::uint16_t>((*table)[2] | (*table)[3] << 8);
}

// Encodes one code point in one to four bytes. U+00E4 takes the second branch: 0xC0 | 3 and 0x80 |
// 0x24 give C3 A4. Surrogates must be joined or dropped by the caller, as the third branch would
// encode them.
void appendUtf8(std::string& out, char32_t point) {
    if (point < 0x80) {
        out += static_cast<char>(point);
    } else if (point < 0x800) {
        out += static_cast<char>(0xC0 | point >> 6);
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        out += static_cast<char>(0xE0 | point >> 12);
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | point >> 18);
        out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    }
}

// String `index` as the kernel keeps it: the UTF-16LE characters inside bLength turned into
// UTF-8, up to the first NUL, unpaired surrogates left out. Empty when there is none.
std::string kernelText(const RecordedDevice& device, std::uint8_t index,
                       std::optional<std::uint16_t> language) {
    // Index 0 is how a USB descriptor says that it has no string.
    if (index == 0 || !language)
        return {};
    const auto descriptor = recordedDescriptor(device, 3, index, *language);
    if (!descriptor || descriptor->size() < 2)
        return {};
    // Neither bLength nor the received size may be exceeded, and an odd last byte is cut off: a
    // bLength of 9 becomes 8, which leaves three characters after the header.
    const std::size_t end = std::min<std::size_t>((*descriptor)[0], descriptor->size()) & ~1u;
    std::vector<char16_t> units;
    for (std::size_t i = 2; i + 1 < end; i += 2)
        units.push_back(static_cast<char16_t>((*descriptor)[i] | (*descriptor)[i + 1] << 8));
    std::string text;
    for (std::size_t i = 0; i < units.size() && units[i] != 0; ++i) {
        const char16_t unit = units[i];
        // A high half followed by a low half makes one code point: D83D DE00 gives 0x10000 + (0x3D
        // << 10) + 0x200 = 0x1F600. The extra step of i skips the low half.
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] < 0xE000) {
            appendUtf8(text, 0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else if (unit < 0xD800 || unit >= 0xE000) {
            appendUtf8(text, unit);
        }
    }
    return text;
}

// Bytes 2, 5 and 8 of an interface descriptor.
struct InterfaceSetting {
    std::uint8_t number;
    std::uint8_t interfaceClass;
    std::uint8_t stringIndex;
};

// The alternate settings 0 of a configuration: what the kernel selects when it configures.
std::vector<InterfaceSetting> firstSettings(const Bytes& configuration) {
    std::vector<InterfaceSetting> settings;
    // Steps from descriptor to descriptor by the length in each first byte, since class and
    // endpoint descriptors stand between the interfaces.
    for (std::size_t offset = 0; offset + 1 < configuration.size();) {
        const std::size_t length = configuration[offset];
        // A length of 0 would keep the loop on the spot forever, and one past the end would read
        // outside the data. The settings found so far are kept.
        if (length < 2 || offset + length > configuration.size())
            break;
        // Type 4 is an interface descriptor, and byte 3 its alternate setting.
        if (configuration[offset + 1] == 4 && length >= 9 && configuration[offset + 3] == 0)
            settings.push_back(
                {configuration[offset + 2], configuration[offset + 5], configuration[offset + 8]});
        offset += length;
    }
    return settings;
}

// A key that leaves the length open, for an answer that is not tied to one requested size.
RecordedRequestKey anyLength(std::uint8_t requestType, std::uint8_t request, std::uint16_t value,
                             std::uint16_t index = 0) {
    return {requestType, request, value, index, std::nullopt};
}

// Requests the adapter answers from the kernel's descriptors and configuration value.
bool answeredByKernelCopy(const RecordedRequestKey& key) {
    // Descriptor types 1 and 2 are device and configuration; request 8 is GET_CONFIGURATION.
    // Strings, BOS and qualifier descriptors are not among them and stay with the device.
    const int type = key.wValue >> 8;
    return key.bmRequestType == 0x80 && key.wIndex == 0 &&
           ((key.bRequest == 6 && (type == 1 || type == 2)) || key.bRequest == 8);
}

// What the kernel holds of a recorded device with its recorded configuration active; `held`
// gets the indexes of the strings among it.
void addKernelCopies(const RecordedDevice& recorded, const Bytes& device,
                     const std::vector<Bytes>& configurations, UmockdevUsbDevice& sysfs,
                     RecordedDevice& expected, std::vector<std::uint8_t>& held) {
    // Needs sysfs.configurationValue set and a device descriptor of full length, both of which
    // linuxBusView() sees to before the call.
    const auto language = kernelLanguage(recorded);
    // Notes the index as held only if there is text. A string that comes out empty is not held, so
    // asking the device for it remains allowed.
    auto text = [&](std::uint8_t index) {
        std::string text = kernelText(recorded, index, language);
        if (!text.empty())
            held.push_back(index);
        return text;
    };
    sysfs.manufacturer = text(device[14]);
    // The caller has already put the recorded name here; it stays when the recording has no
    // product string.
    if (const std::string product = text(device[15]); !product.empty())
        sysfs.product = product;
    sysfs.serial = text(device[16]);
    const Bytes* active = nullptr;
    for (const Bytes& configuration : configurations) {
        // Byte 5 is the configuration's value, byte 6 its string index, hence the minimum size of
        // 7.
        if (configuration.size() > 6 && configuration[5] == sysfs.configurationValue)
            active = &configuration;
    }
    // Without an active configuration there are no interfaces, and so no interface strings or
    // reports.
    if (!active)
        return;
    sysfs.configurationText = text((*active)[6]);
    for (const InterfaceSetting& setting : firstSettings(*active)) {
        UmockdevUsbInterface interface;
        interface.number = setting.number;
        interface.text = text(setting.stringIndex);
        // Request type 0x81 addresses an interface, so wIndex carries its number. Only class 3,
        // HID, with a recorded report gets a driver and an expected answer.
        const auto report = recordedDescriptor(recorded, 0x22, 0, setting.number, 0x81);
        if (setting.interfaceClass == 3 && report) {
            interface.hidDriver = "hid-generic";
            interface.report = *report;
            expected.requests[anyLength(0x81, 6, 0x2200, setting.number)] = {kIOReturnSuccess,
                                                                             *report};
        }
        sysfs.interfaces.push_back(std::move(interface));
    }
}

// A recorded GET_CONFIGURATION answer comes before the separately stored value. With neither, the
// caller falls back to 1.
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

// Reads up to six hex digits below the bus byte and stops at the first 0: 0x02340000 gives ports 3
// and 4, and 0x02000000 gives none, which marks a root hub.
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
    // Every code other than the three above is written as 5000, faster ones included.
    default:
        return "5000";
    }
}

} // namespace

LinuxBusView linuxBusView(const RecordedBus& recording) {
    LinuxBusView view;
    // Numbers from 100 up go to devices whose address was not recorded or is already in use on
    // their bus.
    std::uint8_t spareAddress = 100;
    std::set<std::pair<std::uint8_t, std::uint8_t>> taken; // bus, device number
    for (const RecordedDevice& recorded : recording.devices) {
        const auto device = recordedDescriptor(recorded, 1, 0);
        // Without a location or a whole device descriptor there is nothing to build a sysfs entry
        // from.
        if (recorded.locationID.status != kIOReturnSuccess || !device ||
            device->size() < kDeviceDescriptorLength)
            continue;
        const std::uint8_t configurations = (*device)[17];
        Bytes descriptors(device->begin(), device->begin() + kDeviceDescriptorLength);
        std::vector<Bytes> configurationCopies;
        for (std::uint8_t i = 0; i < configurations; ++i) {
            // Stops at the first gap. A device that announces two configurations but has just the
            // first recorded ends with one copy and is left out below.
            if (i >= recorded.configurationDescriptors.size() ||
                recorded.configurationDescriptors[i].status != kIOReturnSuccess)
                break;
            configurationCopies.push_back(recorded.configurationDescriptors[i].data);
        }
        // The kernel does not list a device whose configurations it could not read.
        if (configurationCopies.size() != configurations)
            continue;
        // Same layout as the sysfs descriptors file: the device descriptor, then each
        // configuration in index order.
        for (const Bytes& copy : configurationCopies)
            descriptors.insert(descriptors.end(), copy.begin(), copy.end());

        UmockdevUsbDevice sysfs;
        sysfs.bus = static_cast<std::uint8_t>(recorded.locationID.value >> 24);
        sysfs.ports = portsOf(recorded.locationID.value);
        sysfs.devnum = recorded.address.status == kIOReturnSuccess
                           ? static_cast<std::uint8_t>(recorded.address.value)
                           : spareAddress++;
        // Linux numbers the devices of a bus apart (made-up recordings may not).
        if (!taken.insert({sysfs.bus, sysfs.devnum}).second) {
            // A second device with address 4 on bus 1 becomes number 100. The new number is
            // entered too, so that later devices are compared with it.
            sysfs.devnum = spareAddress++;
            taken.insert({sysfs.bus, sysfs.devnum});
        }
        sysfs.speed = speedText(recorded.speed);
        sysfs.product = recorded.name;
        sysfs.descriptors = descriptors;
        // Has to be set before addKernelCopies(), which picks the active configuration by it.
        sysfs.configurationValue = recordedConfigurationValue(recorded).value_or(1);
        const std::uint32_t flags =
            recorded.portInfo.status == kIOReturnSuccess ? recorded.portInfo.value : 0;
        const bool rootHub = sysfs.ports.empty();
        // Captive comes first; a root hub that is not built in is marked removable, and the rest
        // say nothing about it.
        sysfs.removable = (flags & kUSBPortCaptive)                        ? "fixed"
                          : (rootHub && !(flags & kUSBPortRootHubBuiltIn)) ? "removable"
                                                                           : "unknown";
        // A device recorded suspended sits runtime-suspended in the tree.
        sysfs.runtimeStatus = (flags & kUSBPortSuspended) ? "suspended" : "active";
        sysfs.connectType = (flags & kUSBPortInternal) ? "hardwired" : "";

        RecordedDevice expected;
        std::vector<std::uint8_t> held;
        // May replace sysfs.product, so expected.name can only be taken from it afterwards.
        addKernelCopies(recorded, *device, configurationCopies, sysfs, expected, held);
        expected.name = sysfs.product.substr(0, sysfs.product.find('\n'));
        expected.locationID = recorded.locationID;
        // Decoded back from the sysfs text instead of copied from the recording, so the
        // expectation holds no more than that text can express.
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
            // The same bytes are expected from the getter and from the plain request; index 1 is
            // wValue 0x0201.
            expected.requests[anyLength(0x80, 6, static_cast<std::uint16_t>(0x0200 | i))] = {
                kIOReturnSuccess, configurationCopies[i]};
        }
        expected.requests[anyLength(0x80, 6, 0x0100)] = {
            kIOReturnSuccess, Bytes(device->begin(), device->begin() + kDeviceDescriptorLength)};
        expected.requests[anyLength(0x80, 8, 0)] = {kIOReturnSuccess, {*sysfs.configurationValue}};
        expected.suspendStatus = kIOReturnUnsupported;

        RecordedDevice withDevice = expected;
        // Starts from the kernel's answers and adds what the device itself can give. emplace does
        // not replace an existing key, so where both have one the kernel's copy stays.
        for (const auto& [key, answer] : recorded.requests) {
            if (!answeredByKernelCopy(key))
                withDevice.requests.emplace(key, answer);
        }
        RecordedDevice awake = recorded;
        // The recording behind the node is awake, in line with the port information expected
        // above.
        awake.portInfo.value &= ~kUSBPortSuspended;

        // The moves come last, since sysfs and expected are still read up to here.
        view.sysfs.push_back(std::move(sysfs));
        view.expected.devices.push_back(std::move(expected));
        view.expectedWithDevices.devices.push_back(std::move(withDevice));
        view.devices.push_back(std::move(awake));
        view.kernelStrings.push_back(std::move(held));
    }

    // The adapter lists in bus and port order.
    std::vector<std::size_t> order(view.sysfs.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Sorts indexes instead of the lists, so that one order can be applied to all five. Port
    // vectors compare digit by digit with the shorter first: the root hub, then port 3, then 3 and
    // 4.
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return std::tie(view.sysfs[a].bus, view.sysfs[a].ports) <
               std::tie(view.sysfs[b].bus, view.sysfs[b].ports);
    });
    LinuxBusView sorted;
    for (std::size_t i : order) {
        sorted.sysfs.push_back(view.sysfs[i]);
        sorted.expected.devices.push_back(view.expected.devices[i]);
        sorted.expectedWithDevices.devices.push_back(view.expectedWithDevices.devices[i]);
        sorted.devices.push_back(view.devices[i]);
        sorted.kernelStrings.push_back(view.kernelStrings[i]);
    }
    return sorted;
}

} // namespace moorline::testing
