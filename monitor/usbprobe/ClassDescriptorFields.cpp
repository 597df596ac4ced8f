#include "monitor/usbprobe/ClassDescriptorFields.h"

#include "monitor/usbprobe/BusProbeDevice.h"
#include "monitor/usbprobe/ProbeHelpers.h"

namespace moorline {

void ClassDescriptorFields::heading(const char* name) {
    device_.addProperty(name, "", 2);
}

void ClassDescriptorFields::field(const char* name, const std::string& value) {
    device_.addProperty(name, value.c_str(), 3);
}

void ClassDescriptorFields::u8(const char* name, std::size_t offset) {
    field(name, ProbeFormat("%u", desc_.u8(offset)));
}

void ClassDescriptorFields::u16(const char* name, std::size_t offset) {
    field(name, ProbeFormat("%u", desc_.u16(offset)));
}

void ClassDescriptorFields::u32(const char* name, std::size_t offset) {
    field(name, ProbeFormat("%u", desc_.u32(offset)));
}

void ClassDescriptorFields::hex(const char* name, std::uint32_t value, int digits) {
    field(name, ProbeFormat("0x%0*X", digits, value));
}

void ClassDescriptorFields::bcd(const char* name, std::size_t offset) {
    field(name, bcdText(desc_.u16(offset)));
}

void ClassDescriptorFields::string(const char* name, std::size_t offset, UsbDevice& deviceIntf) {
    device_.addStringProperty(name, desc_.u8(offset), deviceIntf, 3);
}

void ClassDescriptorFields::u8List(const char* name, std::size_t offset, std::size_t count) {
    for (std::size_t i = 0; i < count && offset + i < desc_.size(); ++i)
        field(ProbeFormat("%s(%zu):", name, i).c_str(), ProbeFormat("%u", desc_.u8(offset + i)));
}

void ClassDescriptorFields::bitNames(std::uint64_t bits, std::span<const char* const> names) {
    for (std::size_t bit = 0; bit < names.size() && bit < 64; ++bit) {
        if ((bits >> bit) & 1 && names[bit])
            field("", ProbeFormat("Bit %zu:  %s", bit, names[bit]));
    }
}

void ClassDescriptorFields::dumpContents(std::size_t offset) {
    std::string line;
    for (std::size_t i = offset; i < desc_.size(); ++i) {
        line += ProbeFormat("%02X ", desc_.u8(i));
        if ((i - offset) % 16 == 15) {
            field("Dump Contents (hex):", line);
            line.clear();
        }
    }
    if (!line.empty())
        field("Dump Contents (hex):", line);
}

std::uint32_t ClassDescriptorFields::uN(std::size_t offset, std::size_t size) const {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < size && i < 4; ++i)
        value |= static_cast<std::uint32_t>(desc_.u8(offset + i)) << (8 * i);
    return value;
}

std::string ClassDescriptorFields::guid(std::size_t offset) const {
    std::string text = ProbeFormat("%8.8x-%4.4x-%4.4x-", desc_.u32(offset), desc_.u16(offset + 4),
                                   desc_.u16(offset + 6));
    for (std::size_t i = 8; i < 16; ++i) {
        text += ProbeFormat("%2.2x", desc_.u8(offset + i));
        if (i == 9)
            text += '-';
    }
    return text;
}

std::string ClassDescriptorFields::bcdText(std::uint16_t bcd) {
    return ProbeFormat("%1x%1x.%1x%1x", (bcd >> 12) & 0xF, (bcd >> 8) & 0xF, (bcd >> 4) & 0xF,
                       bcd & 0xF);
}

} // namespace moorline
