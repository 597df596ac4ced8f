#include "monitor/usbprobe/DecodeDeviceQualifierDescriptor.h"

#include "monitor/usbprobe/BusProbeDevice.h"
#include "monitor/usbprobe/ProbeDecoderHelpers.h"

namespace moorline {

void DecodeDeviceQualifierDescriptor::decodeBytes(DescriptorBytes bytes,
                                                  BusProbeDevice& thisDevice) {
    BusProbeClass classInfo = ProbeDeviceClassInfo(bytes.u8(4), bytes.u8(5), bytes.u8(6));
    thisDevice.addProperty("Device Qualifier Descriptor", "", 0);
    thisDevice.addNumberProperty("Descriptor Version Number:", bytes.u16(2), 2, 1, 1);
    // No colons: these must not answer lookups of the device descriptor's keys.
    thisDevice.addProperty("Device Class", classInfo.classDescription().c_str(), 1);
    thisDevice.addProperty("Device Subclass", classInfo.subclassDescription().c_str(), 1);
    thisDevice.addProperty("Device Protocol", classInfo.protocolDescription().c_str(), 1);
    thisDevice.addNumberProperty("Device MaxPacketSize:", bytes.u8(7), 1, 1, 0);
    thisDevice.addNumberProperty("Number of Configurations:", bytes.u8(8), 1, 1, 0);
    thisDevice.addNumberProperty("bReserved:", bytes.u8(9), 1, 1, 0);
}

} // namespace moorline
