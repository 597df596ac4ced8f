/*
 * Turns the raw bytes of a hub descriptor into labelled properties of the probed device. The
 * fields common to both hub kinds come first; the descriptor type byte then selects the layout
 * from offset 7 on, where the two kinds differ. The characteristics word is put into words by a
 * helper, which is told whether the USB 2.x bits mean anything for this hub.
 */
#include "monitor/usbprobe/DecodeHubDescriptor.h"

#include "monitor/usbprobe/BusProbeDevice.h"
#include "monitor/usbprobe/DescriptorDecoder.h"
#include "monitor/usbprobe/ProbeHelpers.h"

namespace moorline {

namespace {

// Think time and port indicators (bits 5 to 7) exist in the hub descriptor of every USB 2.x hub;
// USB 1.x reserves those bits and the SuperSpeed hub descriptor has neither.
std::string characteristicsText(unsigned characteristics, bool usb2Fields) {
    // Values 2 and 3 both mean no power switching, hence "Non-". A word of 0x9 reads as
    // individually switched, standalone, with individual port protection.
    unsigned switching = characteristics & 3;
    unsigned overcurrent = (characteristics >> 3) & 3;
    std::string text =
        ProbeFormat("0x%x (%sswitched %s hub with %s overcurrent protection", characteristics,
                    switching == 0   ? "Gang "
                    : switching == 1 ? "Individually "
                                     : "Non-",
                    (characteristics & 4) ? "compound" : "standalone",
                    overcurrent == 0   ? "global"
                    : overcurrent == 1 ? "individual port"
                                       : "no");
    // Both branches must close the parenthesis opened above. Think time is stored as 0 to 3 and
    // shown in steps of 8 bit times: 0 gives 8, 3 gives 32.
    if (usb2Fields)
        text += ProbeFormat(" requiring %u FS bit times and %s port indicators)",
                            (((characteristics >> 5) & 3) + 1) * 8,
                            (characteristics & 0x80) ? "having" : " no");
    else
        text += ")";
    return text;
}

} // namespace

void DecodeHubDescriptor::decodeBytes(DescriptorBytes bytes, BusProbeDevice& thisDevice) {
    unsigned ports = bytes.u8(2);
    bool superSpeed = bytes.u8(1) == kUSBSuperSpeedHubDesc;

    thisDevice.addProperty("Hub Descriptor", "", 0);
    thisDevice.addProperty("Length (and contents):", ProbeFormat("%u", bytes.u8(0)).c_str(), 1);
    DescriptorDecoder::dumpRawDescriptor(bytes, thisDevice, 2);
    thisDevice.addNumberProperty("Number of Ports:", ports, 1, 1, 1);
    // A SuperSpeed hub's release number is also above 0x0200, so the release test alone would let
    // it through.
    const bool usb2Fields = !superSpeed && thisDevice.usbRelease() >= 0x0200;
    thisDevice.addProperty(
        "Hub Characteristics:", characteristicsText(bytes.u16(3), usb2Fields).c_str(), 1);
    // The byte counts in units of 2 ms: 50 is shown as 100 ms.
    thisDevice.addProperty("PowerOnToGood time:", ProbeFormat("%u ms", bytes.u8(5) * 2u).c_str(),
                           1);
    thisDevice.addProperty("Controller current:", ProbeFormat("%u mA", bytes.u8(6)).c_str(), 1);

    if (superSpeed) {
        thisDevice.addProperty(
            "Header decode latency:", ProbeFormat("0.%u \xC2\xB5secs", bytes.u8(7)).c_str(), 1);
        thisDevice.addProperty("Hub delay time:", ProbeFormat("%u ns", bytes.u16(8)).c_str(), 1);
        if (ports <= 7)
            thisDevice.addProperty(
                "Device Removable (byte):", ProbeFormat("0x%x", bytes.u8(10)).c_str(), 1);
        else if (ports <= 15)
            thisDevice.addProperty(
                "Device Removable (word):", ProbeFormat("0x%x", bytes.u16(10)).c_str(), 1);
        // Offsets 7 to 9 hold other fields in the SuperSpeed layout, so they must not reach the
        // mask code below.
        return;
    }
    // Bit 0 of a mask is reserved and ports start at bit 1, so 7 ports fill one byte and 15 fill
    // two. The second mask moves from offset 8 to 9 with the width; above 15 ports neither mask is
    // shown.
    if (ports <= 7) {
        thisDevice.addProperty("Device Removable (byte):", ProbeFormat("0x%x", bytes.u8(7)).c_str(),
                               1);
        thisDevice.addProperty(
            "Port Power Control Mask (byte):", ProbeFormat("0x%x", bytes.u8(8)).c_str(), 1);
    } else if (ports <= 15) {
        thisDevice.addProperty(
            "Device Removable (word):", ProbeFormat("0x%x", bytes.u16(7)).c_str(), 1);
        thisDevice.addProperty(
            "Port Power Control Mask (word):", ProbeFormat("0x%x", bytes.u16(9)).c_str(), 1);
    }
}

} // namespace moorline
