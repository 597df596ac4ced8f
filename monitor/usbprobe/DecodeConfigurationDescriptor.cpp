#include "monitor/usbprobe/DecodeConfigurationDescriptor.h"

#include "monitor/usbprobe/BusProbeDevice.h"
#include "monitor/usbprobe/DescriptorDecoder.h"
#include "monitor/usbprobe/ProbeDecoderHelpers.h"
#include "monitor/usbprobe/ProbeHelpers.h"

#include <vector>

namespace moorline {

namespace {

const char* sectionName(bool otherSpeed, bool current, bool hasString) {
    if (otherSpeed)
        return hasString
                   ? "Other Speed Configuration Descriptor: ......................................."
                   : "Other Speed Configuration Descriptor";
    if (current)
        return hasString ? "Configuration Descriptor (current config): ......................"
                         : "Configuration Descriptor (current config)";
    return hasString ? "Configuration Descriptor: ......................................."
                     : "Configuration Descriptor";
}

} // namespace

void DecodeConfigurationDescriptor::decodeBytes(DescriptorBytes header, BusProbeDevice& thisDevice,
                                                UsbDevice& deviceIntf, int configNumber,
                                                int currentConfig, bool isOtherSpeedDesc,
                                                std::uint32_t headerError) {
    std::uint8_t descType = isOtherSpeedDesc ? kUSBOtherSpeedConfDesc : kUSBConfDesc;
    std::uint8_t index = static_cast<std::uint8_t>(configNumber);
    std::uint16_t totalLength = header.u16(2);

    if (totalLength == 0) {
        std::uint8_t first[8] = {};
        IOReturn outError = kIOReturnSuccess;
        IOReturn result =
            ProbeReadDescriptor(deviceIntf, descType, index, first, sizeof first, &outError);
        IOReturn shown = result != kIOReturnSuccess ? result : outError;
        // A retry that worked cannot explain the failure being reported; show the one that
        // made the header unreadable.
        if (shown == kIOReturnSuccess)
            shown = headerError;
        std::string text = ProbeFormat(
            "Device gave an error %s (0x%x) when asked for first %u bytes of descriptor",
            ProbeErrorName(shown), shown, header.u8(1));
        thisDevice.addProperty("Configuration Descriptor", text.c_str(), 0);
        return;
    }

    std::vector<std::uint8_t> buffer(totalLength, 0);
    std::uint32_t transferred = 0;
    if (ProbeReadDescriptor(deviceIntf, descType, index, buffer, totalLength, nullptr,
                            &transferred) != kIOReturnSuccess)
        return;
    // Only what the device delivered is decoded.
    DescriptorBytes config(std::span<const std::uint8_t>(buffer.data(), transferred));

    std::uint8_t configValue = config.u8(5);
    bool isCurrent = configValue == currentConfig;
    std::uint8_t iConfiguration = config.u8(6);
    std::optional<std::string> text =
        iConfiguration != 0 ? ProbeStringText(deviceIntf, iConfiguration) : std::nullopt;
    std::string value = text ? "\"" + *text + "\"" : std::string();
    thisDevice.addProperty(sectionName(isOtherSpeedDesc, isCurrent, text.has_value()),
                           value.c_str(), 0);

    std::uint16_t declaredLength = config.u16(2);
    thisDevice.addProperty("Length (and contents):", ProbeFormat("%u", declaredLength).c_str(), 1);
    DescriptorDecoder::dumpRawConfigDescriptor(config, thisDevice, 2);
    thisDevice.addNumberProperty("Number of Interfaces:", config.u8(4), 1, 1, 0);
    thisDevice.addNumberProperty("Configuration Value:", configValue, 1, 1, 0);
    std::uint8_t attributes = config.u8(7);
    std::string attributesText = ProbeFormat("0x%02X (%s%s)", attributes,
                                             (attributes & 0x40) ? "self-powered" : "bus-powered",
                                             (attributes & 0x20) ? ", remote wakeup" : "");
    thisDevice.addProperty("Attributes:", attributesText.c_str(), 1);
    std::uint8_t maxPower = config.u8(8);
    unsigned milliamps = 0;
    if (thisDevice.usbRelease() < 0x0300)
        milliamps = maxPower * 2u;
    else if (thisDevice.speed() == kUSBDeviceSpeedSuper)
        milliamps = maxPower * 8u;
    thisDevice.addProperty("MaxPower:", ProbeFormat("%u mA", milliamps).c_str(), 1);

    std::size_t end = declaredLength < config.size() ? declaredLength : config.size();
    std::size_t offset = config.u8(0);
    std::uint8_t lastEndpointType = 0;
    bool inInterface = false;
    while (offset < end) {
        std::uint8_t length = config.u8(offset);
        if (length == 0) {
            thisDevice.addProperty("Illegal Descriptor:", "Length of 0", 1);
            break;
        }
        // A descriptor that would run past the configuration is not decoded.
        if (offset + length > end)
            break;
        DescriptorBytes descriptor(config.span().subspan(offset, length));
        std::uint8_t type = descriptor.u8(1);
        if (type == kUSBInterfaceDesc) {
            thisDevice.setLastInterfaceClassInfo(
                BusProbeClass::withClass(descriptor.u8(5), descriptor.u8(6), descriptor.u8(7)));
            thisDevice.setCurrentInterfaceNumber(descriptor.u8(2));
        }
        DescriptorDecoder::decodeBytes(descriptor, thisDevice, deviceIntf, lastEndpointType,
                                       isOtherSpeedDesc, isCurrent, inInterface);
        inInterface = inInterface || type == kUSBInterfaceDesc;
        if (type == kUSBEndpointDesc)
            lastEndpointType = descriptor.u8(3) & 3;
        offset += length;
    }
}

} // namespace moorline
