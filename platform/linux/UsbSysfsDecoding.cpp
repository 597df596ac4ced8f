#include "platform/linux/UsbSysfsDecoding.h"

#include <algorithm>
#include <charconv>

namespace moorline {

namespace {

constexpr std::size_t kDeviceDescriptorLength = 18;
constexpr std::size_t kConfigurationHeaderLength = 4;
constexpr std::uint8_t kGetDescriptor = 6;
constexpr std::uint8_t kGetConfiguration = 8;
constexpr std::uint8_t kStandardDeviceIn = 0x80;
constexpr std::uint8_t kDeviceDescriptorType = 1;
constexpr std::uint8_t kConfigurationDescriptorType = 2;

std::string_view trimmed(std::string_view text) {
    const auto isBlank = [](char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; };
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

IOReturn copyAnswer(std::span<const std::uint8_t> answer, const UsbSetup& setup,
                    std::span<std::uint8_t> buffer, std::uint32_t& bytesTransferred) {
    // Like a short control read: fewer bytes than asked is still success.
    const std::size_t count =
        std::min({answer.size(), buffer.size(), static_cast<std::size_t>(setup.wLength)});
    std::copy_n(answer.begin(), count, buffer.begin());
    bytesTransferred = static_cast<std::uint32_t>(count);
    return kIOReturnSuccess;
}

} // namespace

std::uint32_t usbLocationID(std::uint8_t bus, std::span<const std::uint8_t> ports) {
    std::uint32_t location = static_cast<std::uint32_t>(bus) << 24;
    int shift = 20;
    for (std::uint8_t port : ports) {
        if (shift < 0)
            break;
        location |= static_cast<std::uint32_t>(std::min<std::uint8_t>(port, 15)) << shift;
        shift -= 4;
    }
    return location;
}

std::string usbSysfsName(std::uint8_t bus, std::span<const std::uint8_t> ports) {
    if (ports.empty())
        return "usb" + std::to_string(bus);
    std::string name = std::to_string(bus) + "-";
    for (std::size_t i = 0; i < ports.size(); ++i) {
        if (i > 0)
            name += '.';
        name += std::to_string(ports[i]);
    }
    return name;
}

std::optional<std::uint8_t> usbSpeedCodeFromSysfs(std::string_view mbps) {
    mbps = trimmed(mbps);
    if (mbps == "1.5")
        return kUSBDeviceSpeedLow;
    if (mbps == "12")
        return kUSBDeviceSpeedFull;
    if (mbps == "480")
        return kUSBDeviceSpeedHigh;
    unsigned value = 0;
    const auto [end, error] = std::from_chars(mbps.data(), mbps.data() + mbps.size(), value);
    // 5000 and every faster SuperSpeed rate share the one "super" code.
    if (error == std::errc() && end == mbps.data() + mbps.size() && value >= 5000)
        return kUSBDeviceSpeedSuper;
    return std::nullopt;
}

std::uint32_t usbPortInformation(const UsbPortFacts& facts) {
    // A device that Linux lists has been addressed on its port: connected and enabled.
    std::uint32_t flags = kUSBPortConnected | kUSBPortEnabled;
    const std::string_view removable = trimmed(facts.removable);
    const std::string_view connectType = trimmed(facts.connectType);
    if (facts.rootHub) {
        flags |= kUSBPortRootHub;
        // A root hub is built in unless its controller itself sits behind a removable link
        // (a controller inside a Thunderbolt dock).
        if (removable != "removable")
            flags |= kUSBPortRootHubBuiltIn;
    }
    if (removable == "fixed")
        flags |= kUSBPortCaptive;
    if (facts.attachedToRootHub)
        flags |= kUSBPortAttachedToRootHub;
    if (connectType == "hardwired")
        flags |= kUSBPortInternal;
    // The runtime power state sets no flag. A runtime-suspended device is still connected and
    // enabled: its descriptors come from the kernel's copy without waking it, and any request to
    // it resumes it on the way, so it must be probed like an awake one (Suspended would make the
    // prober pass it by). "error" only says the last runtime suspend or resume failed; the
    // device is still addressed and its descriptors are still readable.
    return flags;
}

UsbCachedDescriptors splitUsbDescriptors(std::span<const std::uint8_t> blob) {
    UsbCachedDescriptors result;
    if (blob.size() < kDeviceDescriptorLength)
        return result;
    result.device.assign(blob.begin(), blob.begin() + kDeviceDescriptorLength);
    const std::uint8_t announced = blob[17];
    std::size_t offset = kDeviceDescriptorLength;
    while (result.configurations.size() < announced &&
           blob.size() - offset >= kConfigurationHeaderLength) {
        const std::size_t total = static_cast<std::size_t>(blob[offset + 2]) |
                                  (static_cast<std::size_t>(blob[offset + 3]) << 8);
        if (total < kConfigurationHeaderLength || total > blob.size() - offset)
            break;
        result.configurations.emplace_back(blob.begin() + static_cast<std::ptrdiff_t>(offset),
                                           blob.begin() +
                                               static_cast<std::ptrdiff_t>(offset + total));
        offset += total;
    }
    return result;
}

std::optional<std::uint8_t> usbConfigurationValue(std::string_view text) {
    text = trimmed(text);
    if (text.empty())
        return 0;
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value > 255)
        return std::nullopt;
    return static_cast<std::uint8_t>(value);
}

std::optional<IOReturn> answerFromKernelCopy(const UsbCachedDescriptors& descriptors,
                                             std::optional<std::uint8_t> configurationValue,
                                             const UsbSetup& setup, std::span<std::uint8_t> buffer,
                                             std::uint32_t& bytesTransferred) {
    if (setup.bmRequestType != kStandardDeviceIn)
        return std::nullopt;
    if (setup.bRequest == kGetConfiguration && setup.wValue == 0 && setup.wIndex == 0 &&
        configurationValue) {
        const std::uint8_t value = *configurationValue;
        return copyAnswer(std::span<const std::uint8_t>(&value, 1), setup, buffer,
                          bytesTransferred);
    }
    if (setup.bRequest != kGetDescriptor || setup.wIndex != 0)
        return std::nullopt;
    const std::uint8_t type = static_cast<std::uint8_t>(setup.wValue >> 8);
    const std::uint8_t index = static_cast<std::uint8_t>(setup.wValue & 0xFF);
    if (type == kDeviceDescriptorType && index == 0 && !descriptors.device.empty())
        return copyAnswer(descriptors.device, setup, buffer, bytesTransferred);
    if (type == kConfigurationDescriptorType && index < descriptors.configurations.size())
        return copyAnswer(descriptors.configurations[index], setup, buffer, bytesTransferred);
    return std::nullopt;
}

} // namespace moorline
