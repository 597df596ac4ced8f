#include "monitor/usbprobe/DecodeEndpointDescriptor.h"

#include "monitor/usbprobe/BusProbeDevice.h"
#include "monitor/usbprobe/ProbeHelpers.h"

namespace moorline {

namespace {

enum TransferType : std::uint8_t { kControl = 0, kIsochronous = 1, kBulk = 2, kInterrupt = 3 };

// "N (F microframes (P unit) )" for a hi-speed/SuperSpeed interval of 1..16.
std::string periodText(unsigned interval) {
    unsigned frames = 1u << (interval - 1);
    if (interval <= 3)
        return ProbeFormat("%u (%u %s (%u %s) )", interval, frames,
                           interval == 1 ? "microframe" : "microframes", frames * 125, "microsecs");
    return ProbeFormat("%u (%u %s (%u %s) )", interval, frames, "microframes", frames / 8, "msecs");
}

std::string attributesText(std::uint8_t attributes, std::uint16_t usbRelease) {
    std::string text = ProbeFormat("0x%02X", attributes);
    unsigned usage = (attributes >> 4) & 3;
    switch (attributes & 3) {
    case kControl:
        text += "  (Control";
        break;
    case kBulk:
        text += "  (Bulk";
        break;
    case kIsochronous: {
        static const char* const sync[] = {" no synchronization", " asynchronous", " adaptive",
                                           " synchronous"};
        static const char* const usages[] = {" data endpoint", " feedback endpoint",
                                             " implicit feedback data endpoint",
                                             " (error:  bit 5 is Reserved)"};
        text += "  (Isochronous";
        text += sync[(attributes >> 2) & 3];
        text += usages[usage];
        break;
    }
    default:
        text += "  (Interrupt";
        if (usbRelease >= 0x0300)
            text += usage == 0 ? " periodic" : usage == 1 ? " notification" : " reserved";
        break;
    }
    text += ")";
    return text;
}

// Audio class endpoints (Audio 1.0 and USB MIDI 1.0) are 9 bytes long: the USB 1.1 layout with
// bRefresh (the feedback rate of a synch endpoint, 0 for data endpoints) and bSynchAddress (the
// endpoint that carries the synchronisation, 0 when none does).
void audioEndpointFields(DescriptorBytes bytes, BusProbeDevice& thisDevice) {
    constexpr std::uint8_t kAudioClass = 1;
    if (bytes.u8(0) < 9 || bytes.size() < 9 ||
        thisDevice.lastInterfaceClassInfo().classNum() != kAudioClass)
        return;
    thisDevice.addProperty("bRefresh:", ProbeFormat("%u", bytes.u8(7)).c_str(), 3);
    thisDevice.addProperty("bSynchAddress:", ProbeFormat("0x%02X", bytes.u8(8)).c_str(), 3);
}

} // namespace

void DecodeEndpointDescriptor::decodeBytes(DescriptorBytes bytes, BusProbeDevice& thisDevice,
                                           bool isOtherSpeedDesc) {
    std::uint8_t address = bytes.u8(2);
    std::uint8_t attributes = bytes.u8(3);
    unsigned maxPacket = bytes.u16(4);
    unsigned interval = bytes.u8(6);
    std::uint8_t type = attributes & 3;
    std::uint16_t usbRelease = thisDevice.usbRelease();
    bool highSpeed = thisDevice.speed() == kUSBDeviceSpeedHigh;
    bool highSpeedRules = usbRelease >= 0x0200 && (isOtherSpeedDesc ? !highSpeed : highSpeed);
    bool input = (address & 0x80) != 0;

    static const char* const kinds[] = {"Control Endpoint", "Isochronous", "Bulk", "Interrupt"};
    std::string name = type == kControl ? ProbeFormat("Endpoint 0x%02X - %s", address, kinds[type])
                                        : ProbeFormat("Endpoint 0x%02X - %s %s", address,
                                                      kinds[type], input ? "Input" : "Output");
    thisDevice.addProperty(name.c_str(), "", 2);
    if (type != kControl)
        thisDevice.addProperty(
            "Address:", ProbeFormat("0x%02X  (%s)", address, input ? "IN" : "OUT").c_str(), 3);
    thisDevice.addProperty("Attributes:", attributesText(attributes, usbRelease).c_str(), 3);

    if (usbRelease < 0x0300 && !highSpeedRules) {
        thisDevice.addProperty("Max Packet Size:", ProbeFormat("%u", maxPacket).c_str(), 3);
        std::string polling;
        if (type == kIsochronous)
            polling = interval >= 1 && interval <= 16
                          ? ProbeFormat("%u ms", 1u << (interval - 1))
                          : ProbeFormat("Illegal value for bInterval for a full speed isoch "
                                        "endpoint: %u",
                                        interval);
        else
            polling = ProbeFormat("%u ms", interval);
        thisDevice.addProperty("Polling Interval:", polling.c_str(), 3);
        audioEndpointFields(bytes, thisDevice);
        return;
    }

    std::string packet = ProbeFormat("%u", maxPacket);
    if (usbRelease >= 0x0300) {
        if (type == kControl && maxPacket != 512)
            packet = ProbeFormat(
                " 0x%x: Illegal value for wMaxPacketSize for a SuperSpeed Control endpoint",
                maxPacket);
        if (type == kIsochronous && maxPacket > 1024)
            packet = ProbeFormat(
                " 0x%x: Illegal value for wMaxPacketSize for a SuperSpeed Isochronous endpoint",
                maxPacket);
        if (type == kBulk && maxPacket != 1024)
            packet = ProbeFormat(
                " 0x%x: Illegal value for wMaxPacketSize for a SuperSpeed Bulk endpoint",
                maxPacket);
        if (type == kInterrupt && maxPacket > 1024)
            packet = ProbeFormat(
                " 0x%x: Illegal value for wMaxPacketSize for a SuperSpeed Interrupt endpoint",
                maxPacket);
    } else if (type == kIsochronous || type == kInterrupt) {
        unsigned transactions = (maxPacket >> 11) & 3;
        if ((maxPacket & 0xE000) != 0 || transactions == 3)
            packet = ProbeFormat(
                "0x%x: Illegal value for wMaxPacketSize for a hi-speed Interrupt endpoint",
                maxPacket);
        else
            packet = ProbeFormat("%u  (%u x %u  transactions opportunities per microframe)",
                                 maxPacket, maxPacket & 0x7FF, transactions + 1);
    }
    thisDevice.addProperty("Max Packet Size:", packet.c_str(), 3);

    std::string polling;
    if (type == kControl || type == kBulk) {
        if (!highSpeedRules) {
            audioEndpointFields(bytes, thisDevice);
            return;
        }
        polling = interval == 0 ? ProbeFormat("%d ( Endpoint never NAKs)", 0)
                                : ProbeFormat("%u ( At most 1 NAK every %u microframe(s) )",
                                              interval, interval);
    } else if (interval >= 1 && interval <= 16) {
        polling = periodText(interval);
    } else if (type == kInterrupt) {
        polling = ProbeFormat(
            "%u: Illegal value for bInterval for a hi-speed/SuperSpeed Interrupt endpoint",
            interval);
    } else {
        polling = ProbeFormat(
            "Illegal value for bInterval for a hi-speed/SuperSpeed isoch endpoint: %u", interval);
    }
    thisDevice.addProperty("Polling Interval:", polling.c_str(), 3);
    audioEndpointFields(bytes, thisDevice);
}

void DecodeEndpointDescriptor::decodeBytesCompanion(DescriptorBytes bytes,
                                                    BusProbeDevice& thisDevice,
                                                    std::uint8_t endpointType) {
    // Decoded wherever one stands after an endpoint, whatever bcdUSB says: USB 3.x devices
    // carry them, and so do devices that report 2.10 while describing SuperSpeed endpoints.
    unsigned maxBurst = bytes.u8(2);
    unsigned attributes = bytes.u8(3);
    thisDevice.addProperty("SuperSpeed Endpoint Companion", "", 2);
    thisDevice.addProperty(
        "bMaxBurst:",
        (maxBurst < 16 ? ProbeFormat("%u", maxBurst) : ProbeFormat("Illegal value of %u", maxBurst))
            .c_str(),
        3);
    switch (endpointType) {
    case kControl:
        thisDevice.addProperty(
            "bmAttributes:",
            (attributes == 0 ? std::string("0")
                             : ProbeFormat("Illegal value of %u control endpoint", attributes))
                .c_str(),
            3);
        break;
    case kBulk:
        // MaxStreams 0: the endpoint defines no streams; 1 to 16: 2^MaxStreams of them.
        thisDevice.addProperty(
            "bmAttributes:",
            (attributes == 0   ? std::string("0 (no streams)")
             : attributes < 17 ? ProbeFormat("%u (%u MaxStreams)", attributes, 1u << attributes)
                               : ProbeFormat("Illegal value of %u for bulk endpoint", attributes))
                .c_str(),
            3);
        break;
    case kIsochronous:
    case kInterrupt:
        thisDevice.addProperty(
            "bmAttributes:",
            (attributes < 3
                 ? ProbeFormat("%u (Mult: %u,  max number of packets: %u)", attributes, attributes,
                               (attributes + 1) * (maxBurst + 1))
                 : ProbeFormat("Illegal value of %u for isoch/interrupt endpoint", attributes))
                .c_str(),
            3);
        thisDevice.addProperty("wBytesPerInterval:", ProbeFormat("%u", bytes.u16(4)).c_str(), 3);
        break;
    default:
        break;
    }
}

} // namespace moorline
