#include "monitor/usbprobe/DecodeDeviceDescriptor.h"

#include "monitor/usbprobe/BusProbeDevice.h"
#include "monitor/usbprobe/ProbeDecoderHelpers.h"
#include "monitor/usbprobe/ProbeHelpers.h"

namespace moorline {

void DecodeDeviceDescriptor::decodeBytes(DescriptorBytes bytes, BusProbeDevice& thisDevice,
                                         UsbDevice& deviceIntf, bool wasSuspended) {
    std::uint16_t bcdUSB = bytes.u16(2);
    std::uint16_t idVendor = bytes.u16(8);
    std::uint16_t idProduct = bytes.u16(10);
    std::uint8_t iProduct = bytes.u8(15);

    thisDevice.setUsbRelease(bcdUSB);
    BusProbeClass classInfo = ProbeDeviceClassInfo(bytes.u8(4), bytes.u8(5), bytes.u8(6));
    thisDevice.setDeviceClassInfo(classInfo);
    thisDevice.setVendorID(idVendor);
    thisDevice.setProductID(idProduct);
    std::string vendorName = ProbeVendorName(ProbeFormat("%d", idVendor));

    thisDevice.addProperty("Device Descriptor", "", 0);
    thisDevice.addNumberProperty("Descriptor Version Number:", bcdUSB, 2, 1, 1);
    thisDevice.addProperty("Device Class:", classInfo.classDescription().c_str(), 1);
    thisDevice.addProperty("Device Subclass:", classInfo.subclassDescription().c_str(), 1);
    thisDevice.addProperty("Device Protocol:", classInfo.protocolDescription().c_str(), 1);
    thisDevice.addNumberProperty("Device MaxPacketSize:", bytes.u8(7), 1, 1, 0);
    std::string ids = ProbeFormat("%s/%s   (%s)", ProbeFormatNumber(idVendor, 2, 1).c_str(),
                                  ProbeFormatNumber(idProduct, 2, 1).c_str(), vendorName.c_str());
    thisDevice.addProperty("Device VendorID/ProductID:", ids.c_str(), 1);
    thisDevice.addNumberProperty("Device Version Number:", bytes.u16(12), 2, 1, 1);
    thisDevice.addNumberProperty("Number of Configurations:", bytes.u8(17), 1, 1, 0);
    thisDevice.addStringProperty("Manufacturer String:", bytes.u8(14), deviceIntf, 1);
    thisDevice.addStringProperty("Product String:", iProduct, deviceIntf, 1);
    thisDevice.addStringProperty("Serial Number String:", bytes.u8(16), deviceIntf, 1);

    const char* note = wasSuspended ? " (Suspended)" : "";
    std::string classText = classInfo.classText();
    std::optional<std::string> product =
        iProduct != 0 ? ProbeStringText(deviceIntf, iProduct) : std::nullopt;
    if (product) {
        thisDevice.setDeviceDescription(
            ProbeFormat("%s device: \"%s\"%s", classText.c_str(), product->c_str(), note));
    } else {
        thisDevice.setDeviceDescription(
            ProbeFormat("%s device from %s%s", classText.c_str(), vendorName.c_str(), note));
    }
}

} // namespace moorline
