/*
 * Adds a node for one interface or alternate setting, with its settings and class details one
 * level deeper. The title is put together from the interface number, the class text and, where
 * there is one, the alternate setting; the interface's own string becomes the node's value.
 */
#include "monitor/usbprobe/DecodeInterfaceDescriptor.h"

#include "monitor/usbprobe/BusProbeDevice.h"
#include "monitor/usbprobe/ProbeDecoderHelpers.h"
#include "monitor/usbprobe/ProbeHelpers.h"

namespace moorline {

void DecodeInterfaceDescriptor::decodeBytes(DescriptorBytes bytes, BusProbeDevice& thisDevice,
                                            UsbDevice& deviceIntf) {
    std::uint8_t number = bytes.u8(2);
    std::uint8_t alternate = bytes.u8(3);
    BusProbeClass classInfo = ProbeInterfaceClassInfo(bytes.u8(5), bytes.u8(6), bytes.u8(7));
    std::uint8_t iInterface = bytes.u8(8);
    // Index 0 means that the interface has no string, so the device is not asked for one.
    std::optional<std::string> text =
        iInterface != 0 ? ProbeStringText(deviceIntf, iInterface) : std::nullopt;

    // The node's final name is known up front; naming it before its children are added gives
    // the same tree as renaming it afterwards.
    std::string classText = classInfo.classText();
    // Alternate setting 0 is the default and gets no suffix; interface 1 with alternate 2 ends in
    // "(#2)".
    std::string name =
        alternate != 0
            ? ProbeFormat("Interface #%d - %s (#%d)", number, classText.c_str(), alternate)
            : ProbeFormat("Interface #%d - %s", number, classText.c_str());
    if (text)
        name += " ..............................................";
    // A string that exists but is empty still shows as a pair of quotes, while no string leaves
    // the value blank.
    std::string value = text ? "\"" + *text + "\"" : std::string();
    thisDevice.addProperty(name.c_str(), value.c_str(), 1);

    thisDevice.addNumberProperty("Alternate Setting", alternate, 1, 2, 0);
    thisDevice.addNumberProperty("Number of Endpoints", bytes.u8(4), 1, 2, 0);
    thisDevice.addProperty("Interface Class:", classInfo.classDescription().c_str(), 2);
    thisDevice.addProperty("Interface Subclass:", classInfo.subclassDescription().c_str(), 2);
    thisDevice.addProperty("Interface Protocol:", classInfo.protocolDescription().c_str(), 2);
}

} // namespace moorline
