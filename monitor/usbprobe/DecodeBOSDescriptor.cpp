#include "monitor/usbprobe/DecodeBOSDescriptor.h"

#include "monitor/usbprobe/BusProbeDevice.h"
#include "monitor/usbprobe/DescriptorDecoder.h"
#include "monitor/usbprobe/ProbeHelpers.h"

#include <cstdio>
#include <vector>

namespace moorline {

namespace {

constexpr const char* kMicro = "\xC2\xB5"; // µ

// Best Effort Service Latency in microseconds for each 4-bit BESL value (USB 2.0 Link Power
// Management ECN).
unsigned beslMicroseconds(unsigned besl) {
    static const unsigned table[16] = {125,  150,  200,  300,  400,  500,  1000, 2000,
                                       3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000};
    return table[besl & 0xF];
}

void decodeUsb2Extension(DescriptorBytes cap, BusProbeDevice& thisDevice) {
    std::uint32_t attributes = cap.u32(3);
    thisDevice.addProperty("bmAttributes:", ProbeFormat("0x%8.8x", attributes).c_str(), 3);
    if (attributes & 2)
        thisDevice.addProperty("", "Bit 1:  Link Power Management supported", 3);
    if (attributes & 4)
        thisDevice.addProperty("", "Bit 2:  BESL and Alternate HIRD definitions supported", 3);
    // The recommended latencies mean something only when their valid bit is set.
    if (attributes & 8) {
        thisDevice.addProperty("", "Bit 3:  Recommended Baseline BESL valid", 3);
        unsigned besl = (attributes >> 8) & 0xF;
        thisDevice.addProperty("",
                               ProbeFormat("Bits 11:8:  Recommended Baseline BESL %u (%u %ss)",
                                           besl, beslMicroseconds(besl), kMicro)
                                   .c_str(),
                               3);
    }
    if (attributes & 16) {
        thisDevice.addProperty("", "Bit 4:  Recommended Deep BESL valid", 3);
        unsigned besl = (attributes >> 12) & 0xF;
        thisDevice.addProperty("",
                               ProbeFormat("Bits 15:12:  Recommended Deep BESL %u (%u %ss)", besl,
                                           beslMicroseconds(besl), kMicro)
                                   .c_str(),
                               3);
    }
}

void decodeSuperSpeed(DescriptorBytes cap, BusProbeDevice& thisDevice) {
    unsigned attributes = cap.u8(3);
    thisDevice.addProperty("bmAttributes:", ProbeFormat("0x%8.8x", attributes).c_str(), 3);
    if (attributes & 2)
        thisDevice.addProperty("", "Bit 1:  Latency Tolerance Messages supported", 3);

    unsigned speeds = cap.u16(4);
    thisDevice.addProperty("wSpeedsSupported:", ProbeFormat("0x%4.4x", speeds).c_str(), 3);
    static const char* const speedNames[] = {
        "Bit 0:  Low Speed supported", "Bit 1:  Full Speed supported",
        "Bit 2:  High Speed supported", "Bit 3:  Super Speed (5Gbps) supported"};
    for (unsigned bit = 0; bit < 4; ++bit) {
        if (speeds & (1u << bit))
            thisDevice.addProperty("", speedNames[bit], 3);
    }

    unsigned functionality = cap.u8(6);
    static const char* const lowest[] = {"Low Speed and above", "Full Speed and above",
                                         "High Speed and above", "Super Speed Only"};
    thisDevice.addProperty("bFunctionalitySupport:",
                           ProbeFormat("0x%4.4x:  %s", functionality,
                                       functionality <= 3 ? lowest[functionality] : "Unknown speed")
                               .c_str(),
                           3);

    auto latency = [&](unsigned value, unsigned limit) {
        if (value == 0)
            return std::string("Zero");
        if (value <= limit)
            return ProbeFormat("Less than %u %ss", value, kMicro);
        return ProbeFormat("Illegal value of %u", value);
    };
    thisDevice.addProperty("bU1ExitLat:", latency(cap.u8(7), 10).c_str(), 3);
    thisDevice.addProperty("wU2ExitLat:", latency(cap.u16(8), 2047).c_str(), 3);
}

// SuperSpeedPlus USB device capability (USB 3.2, 9.6.2.5): bmAttributes at 4, wFunctionality-
// Support at 8, a reserved word, then one 32-bit sublink speed attribute per sublink speed.
void decodeSuperSpeedPlus(DescriptorBytes cap, BusProbeDevice& thisDevice) {
    std::uint32_t attributes = cap.u32(4);
    unsigned attributeCount = (attributes & 0x1F) + 1;
    thisDevice.addProperty("bmAttributes:", ProbeFormat("0x%8.8x", attributes).c_str(), 3);
    thisDevice.addProperty(
        "", ProbeFormat("Bits 4:0:  Sublink Speed Attribute Count %u", attributes & 0x1F).c_str(),
        3);
    thisDevice.addProperty(
        "", ProbeFormat("Bits 8:5:  Sublink Speed ID Count %u", (attributes >> 5) & 0xF).c_str(),
        3);

    unsigned functionality = cap.u16(8);
    thisDevice.addProperty("wFunctionalitySupport:", ProbeFormat("0x%4.4x", functionality).c_str(),
                           3);
    thisDevice.addProperty(
        "",
        ProbeFormat("Bits 3:0:  Minimum Sublink Speed Attribute ID %u", functionality & 0xF)
            .c_str(),
        3);
    thisDevice.addProperty(
        "", ProbeFormat("Bits 11:8:  Minimum Rx Lane Count %u", (functionality >> 8) & 0xF).c_str(),
        3);
    thisDevice.addProperty(
        "",
        ProbeFormat("Bits 15:12:  Minimum Tx Lane Count %u", (functionality >> 12) & 0xF).c_str(),
        3);

    static const char* const exponents[] = {"b/s", "Kb/s", "Mb/s", "Gb/s"};
    static const char* const sublinkTypes[] = {"Symmetric, Receive", "Asymmetric, Receive",
                                               "Symmetric, Transmit", "Asymmetric, Transmit"};
    // The attributes the count announces, as far as the capability's own length holds them.
    for (unsigned i = 0; i < attributeCount && 12 + 4 * i + 4 <= cap.size(); ++i) {
        std::uint32_t sublink = cap.u32(12 + 4 * i);
        unsigned protocol = (sublink >> 14) & 3;
        thisDevice.addProperty(ProbeFormat("bmSublinkSpeedAttr(%u):", i).c_str(),
                               ProbeFormat("0x%8.8x:  ID %u, %u %s, %s, %s", sublink, sublink & 0xF,
                                           sublink >> 16, exponents[(sublink >> 4) & 3],
                                           sublinkTypes[(sublink >> 6) & 3],
                                           protocol == 0   ? "SuperSpeed"
                                           : protocol == 1 ? "SuperSpeedPlus"
                                                           : "Reserved link protocol")
                                   .c_str(),
                               3);
    }
}

std::string containerIdText(DescriptorBytes cap) {
    unsigned long long node = 0;
    for (std::size_t i = 14; i < 20; ++i)
        node = (node << 8) | cap.u8(i);
    return ProbeFormat("%8.8x-%4.4x-%4.4x-%4.4x-%12.12llx", cap.u32(4), cap.u16(8), cap.u16(10),
                       (cap.u8(12) << 8) | cap.u8(13), node);
}

} // namespace

void DecodeBOSDescriptor::decodeBytes(DescriptorBytes header, BusProbeDevice& thisDevice,
                                      UsbDevice& deviceIntf) {
    thisDevice.addProperty("BOS Descriptor", "", 0);
    std::uint16_t totalLength = header.u16(2);
    if (totalLength == 0)
        return;
    std::vector<std::uint8_t> buffer(totalLength, 0);
    std::uint32_t transferred = 0;
    IOReturn result =
        ProbeReadDescriptor(deviceIntf, kUSBBOSDesc, 0, buffer, totalLength, nullptr, &transferred);
    if (result != kIOReturnSuccess) {
        std::fprintf(stderr, "Failed to get full BOS descriptor: 0x%x\n", result);
        return;
    }
    DescriptorBytes bos(std::span<const std::uint8_t>(buffer.data(), transferred));
    std::uint16_t declaredLength = bos.u16(2);
    unsigned capabilities = bos.u8(4);
    thisDevice.addProperty("Length (and contents):", ProbeFormat("%u", declaredLength).c_str(), 1);
    DescriptorDecoder::dumpRawBOSDescriptor(bos, thisDevice, 2);
    thisDevice.addProperty(
        "Number of Capability Descriptors:", ProbeFormat("%u", capabilities).c_str(), 1);

    std::size_t end = declaredLength < bos.size() ? declaredLength : bos.size();
    std::size_t offset = 5;
    for (unsigned i = 0; i < capabilities && offset < end; ++i) {
        std::size_t length = bos.u8(offset);
        if (length == 0)
            break;
        std::size_t available = end - offset;
        DescriptorBytes cap(bos.span().subspan(offset, length < available ? length : available));
        unsigned type = cap.u8(2);
        std::string typeText = ProbeFormat("%u", type);
        switch (type) {
        case 1:
            thisDevice.addProperty("Wireless USB:", typeText.c_str(), 2);
            break;
        case 2:
            thisDevice.addProperty("USB 2.0 Extension:", typeText.c_str(), 2);
            decodeUsb2Extension(cap, thisDevice);
            break;
        case 3:
            thisDevice.addProperty("SuperSpeed USB Device:", typeText.c_str(), 2);
            decodeSuperSpeed(cap, thisDevice);
            break;
        case 4:
            thisDevice.addProperty("ContainerID:", containerIdText(cap).c_str(), 2);
            break;
        case 10:
            thisDevice.addProperty("SuperSpeedPlus USB Device:", typeText.c_str(), 2);
            decodeSuperSpeedPlus(cap, thisDevice);
            break;
        default:
            break;
        }
        offset += length;
    }
}

} // namespace moorline
