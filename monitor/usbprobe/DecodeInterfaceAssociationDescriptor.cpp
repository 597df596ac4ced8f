/*
 * Shows how an interface association descriptor groups consecutive interfaces into one function.
 * The class, subclass and protocol bytes are looked up together, and the result supplies both the
 * node's title and the class lines under it.
 */
#include "monitor/usbprobe/DecodeInterfaceAssociationDescriptor.h"

#include "monitor/usbprobe/BusProbeDevice.h"
#include "monitor/usbprobe/ProbeDecoderHelpers.h"

namespace moorline {

void DecodeInterfaceAssociationDescriptor::decodeBytes(DescriptorBytes bytes,
                                                       BusProbeDevice& thisDevice,
                                                       UsbDevice& deviceIntf) {
    // Function class codes share the numbering of interface classes, so the interface lookup
    // serves here too.
    BusProbeClass classInfo = ProbeInterfaceClassInfo(bytes.u8(4), bytes.u8(5), bytes.u8(6));
    thisDevice.addProperty("Interface Association", classInfo.classText().c_str(), 1);
    thisDevice.addNumberProperty("First Interface", bytes.u8(2), 1, 2, 0);
    thisDevice.addNumberProperty("Interface Count", bytes.u8(3), 1, 2, 0);
    thisDevice.addProperty("Function Class", classInfo.classDescription().c_str(), 2);
    thisDevice.addProperty("Function Subclass", classInfo.subclassDescription().c_str(), 2);
    thisDevice.addNumberProperty("Interface Protocol", bytes.u8(6), 1, 2, 0);
    // The descriptor holds just a string index; the device is passed along so that the text can be
    // found.
    thisDevice.addStringProperty("Function String", bytes.u8(7), deviceIntf, 2);
}

} // namespace moorline
