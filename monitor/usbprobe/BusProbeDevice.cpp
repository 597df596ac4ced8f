#include "monitor/usbprobe/BusProbeDevice.h"

#include "monitor/usbprobe/ProbeHelpers.h"

namespace moorline {

namespace {

bool isValidUtf8(const char* text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        int extra;
        std::uint32_t codePoint;
        if (*p < 0x80) {
            ++p;
            continue;
        } else if ((*p & 0xE0) == 0xC0) {
            extra = 1;
            codePoint = *p & 0x1F;
        } else if ((*p & 0xF0) == 0xE0) {
            extra = 2;
            codePoint = *p & 0x0F;
        } else if ((*p & 0xF8) == 0xF0) {
            extra = 3;
            codePoint = *p & 0x07;
        } else {
            return false;
        }
        ++p;
        for (int i = 0; i < extra; ++i, ++p) {
            if ((*p & 0xC0) != 0x80)
                return false;
            codePoint = (codePoint << 6) | (*p & 0x3F);
        }
        static constexpr std::uint32_t minimum[] = {0, 0x80, 0x800, 0x10000};
        if (codePoint < minimum[extra] || codePoint > 0x10FFFF ||
            (codePoint >= 0xD800 && codePoint <= 0xDFFF))
            return false;
    }
    return true;
}

std::string textOrEmpty(const char* text) {
    if (!text || !isValidUtf8(text))
        return {};
    return text;
}

} // namespace

BusProbeDevice::BusProbeDevice() : rootNode_("A USB Device", "<Description not set>") {}

void BusProbeDevice::addProperty(const char* name, const char* value, int depth) {
    rootNode_.addNode(OutlineViewNode(textOrEmpty(name), textOrEmpty(value)), depth);
}

void BusProbeDevice::addNumberProperty(const char* name, std::uint32_t value, int size, int depth,
                                       int style) {
    addProperty(name, ProbeFormatNumber(value, size, style).c_str(), depth);
}

void BusProbeDevice::addStringProperty(const char* name, std::uint8_t stringIndex,
                                       UsbDevice& deviceInterface, int depth) {
    auto text = ProbeStringText(deviceInterface, stringIndex);
    std::string value = text ? ProbeFormat("%d \"%s\"", stringIndex, text->c_str())
                             : ProbeFormat("%d (none)", stringIndex);
    addProperty(name, value.c_str(), depth);
}

std::string BusProbeDevice::descriptionForName(const std::string& key) const {
    return rootNode_.stringRepresentation(key, 0) + "\n";
}

std::string BusProbeDevice::description() const {
    return rootNode_.name() + "   " + rootNode_.value() + "\n" + rootNode_.stringRepresentation(1);
}

Json BusProbeDevice::dictionaryVersionOfMe() const {
    return Json{{"nodeData", rootNode_.dictionaryVersionOfMe()},
                {"speed", speed_},
                {"address", address_},
                {"locationID", locationID_},
                {"vendorID", vendorID_},
                {"productID", productID_},
                {"usbRelease", usbRelease_},
                {"currentInterfaceNumber", currentInterfaceNumber_},
                {"portInfo", portInfo_},
                {"deviceClassInfo", deviceClassInfo_.dictionaryVersionOfMe()}};
}

bool BusProbeDevice::isEqual(const BusProbeDevice* other) const {
    return other != nullptr && isEqualToBusProbeDevice(*other);
}

bool BusProbeDevice::isEqualToBusProbeDevice(const BusProbeDevice& other) const {
    return locationID_ == other.locationID_;
}

} // namespace moorline
