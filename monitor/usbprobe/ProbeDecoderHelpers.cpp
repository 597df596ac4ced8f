/*
 * Translates the numeric codes of USB descriptors into display text. Two parallel switches, one
 * for device descriptors and one for interface descriptors, map a class, subclass and protocol
 * triple to names and build the result through one shared helper. They are separate because the
 * same code can read differently at the two levels. String and vendor names are fetched through
 * other helpers and passed on.
 */
#include "monitor/usbprobe/ProbeDecoderHelpers.h"

#include "monitor/usbprobe/ProbeHelpers.h"
#include "monitor/usbprobe/VendorList.h"

namespace moorline {

namespace {

// The three numbers are stored along with the names, so the codes stay available even where the
// name is just "Unknown".
BusProbeClass makeClass(std::uint8_t classNum, std::uint8_t subclassNum, std::uint8_t protocolNum,
                        const char* className, const char* subclassName, const char* protocolName) {
    BusProbeClass info = BusProbeClass::withClass(classNum, subclassNum, protocolNum);
    info.setClassName(className);
    info.setSubclassName(subclassName);
    info.setProtocolName(protocolName);
    return info;
}

const char* oneOrUnknown(std::uint8_t value, const char* nameForOne) {
    return value == 1 ? nameForOne : "Unknown";
}

} // namespace

// Text found for the index is wrapped in quotes. If none is found, the result is 0x00 without
// quotes, whatever the index was, so the two cases can be told apart.
std::string ProbeQuotedString(std::uint8_t index, UsbDevice& deviceIntf) {
    auto text = ProbeStringText(deviceIntf, index);
    if (!text)
        return "0x00";
    return "\"" + *text + "\"";
}

// Classes normally declared on an interface, such as HID (3), have no case here and give
// "Unknown"; class 0 means that the interfaces carry the class and is shown as "Composite".
BusProbeClass ProbeDeviceClassInfo(std::uint8_t c, std::uint8_t s, std::uint8_t p) {
    switch (c) {
    case 0:
        return makeClass(c, s, p, "Composite", "", "");
    case 2:
        return makeClass(c, s, p, "Communication", "", "");
    case 9: {
        // Protocol 0 and values above 3 share the last name.
        const char* protocol = p == 1   ? "High Speed Single Transaction Translator"
                               : p == 2 ? "High Speed Multiple Transaction Translators"
                               : p == 3 ? "SuperSpeed"
                                        : "Full/Low Speed";
        return makeClass(c, s, p, "Hub", "", protocol);
    }
    case 0xDC:
        return makeClass(c, s, p, "Diagnostic Device",
                         oneOrUnknown(s, "Reprogrammable Diagnostic Device"),
                         oneOrUnknown(p, "USB2 Compliance Device"));
    case 0xE0:
        return makeClass(c, s, p, "Wireless Controller", oneOrUnknown(s, "RF Controller"),
                         oneOrUnknown(p, "Bluetooth Programming Interface"));
    case 0xEF:
        // Subclass and protocol are judged separately. The triple EF/02/01, with which a device
        // announces interface association descriptors, gives "Common Class" and "Interface
        // Association".
        return makeClass(c, s, p, "Miscellaneous", s == 2 ? "Common Class" : "Unknown",
                         oneOrUnknown(p, "Interface Association"));
    case 0xFF:
        return makeClass(c, s, p, "Vendor-specific", "Vendor-specific", "");
    default:
        return makeClass(c, s, p, "Unknown", "", "");
    }
}

// An empty name means that the code is not broken down further at that level, while "Unknown"
// marks a value outside the known ones.
BusProbeClass ProbeInterfaceClassInfo(std::uint8_t c, std::uint8_t s, std::uint8_t p) {
    switch (c) {
    case 1:
        // Subclass 3 is MIDI streaming and shares its name with audio streaming here, although
        // DescriptorDecoder sends the two to different decoders.
        return makeClass(c, s, p, "Audio",
                         s == 1               ? "Control"
                         : (s == 2 || s == 3) ? "Streaming"
                                              : "Unknown",
                         "");
    case 2:
        return makeClass(c, s, p, "Communications-Control", "", "");
    case 3:
        return makeClass(c, s, p, "HID", s == 1 ? "Boot Interface" : "", "");
    case 5:
        return makeClass(c, s, p, "Physical", "", "");
    case 6:
        return makeClass(c, s, p, "Image", "", "");
    case 7:
        return makeClass(c, s, p, "Printer", "", "");
    case 8: {
        // Subclasses count from 1 and the array from 0: subclass 6 reads names[5], "SCSI". The
        // range test has to guard the index, since subclass 0 would read names[-1]; its upper
        // limit must match the array length.
        static const char* const names[] = {
            "Reduced Block Commands", "ATAPI", "QIC-157", "UFI", "SFF-8070i", "SCSI"};
        return makeClass(c, s, p, "Mass Storage", s >= 1 && s <= 6 ? names[s - 1] : "Unknown", "");
    }
    case 9:
        // Protocol names differ from those at device level: 1 is a multi-TT hub running as single
        // TT here, but a single-TT hub there.
        return makeClass(c, s, p, "Hub", "",
                         p == 1   ? "Multi TT Hub configured as a Single TT Hub"
                         : p == 2 ? "Multi TT Hub"
                                  : "");
    case 10: {
        // The limit of 7 in the test belongs to this array and has to change with it. Subclass 6
        // gives "Ethernet Networking Model".
        static const char* const names[] = {"Direct Line Model",   "Abstract Model",
                                            "Telephone Model",     "Multi Channel Model",
                                            "CAPI Model",          "Ethernet Networking Model",
                                            "ATM Networking Model"};
        return makeClass(c, s, p, "Communications-Data",
                         s >= 1 && s <= 7 ? names[s - 1] : "Unknown Comm Class Model", "");
    }
    case 11:
        return makeClass(c, s, p, "Chip/Smart-Card", "", "");
    case 13:
        return makeClass(c, s, p, "Content-Security", "", "");
    case 14: {
        static const char* const names[] = {"Control", "Streaming", "Interface Collection"};
        return makeClass(c, s, p, "Video", s >= 1 && s <= 3 ? names[s - 1] : "Unknown", "");
    }
    case 0xDC:
        // Unlike the device-level case, the protocol is left without a name here.
        return makeClass(c, s, p, "Diagnostic Device",
                         oneOrUnknown(s, "Reprogrammable Diagnostic Device"), "");
    case 0xE0:
        return makeClass(c, s, p, "Wireless Controller", oneOrUnknown(s, "RF Controller"),
                         oneOrUnknown(p, "Bluetooth Programming Interface"));
    case 0xFE: {
        static const char* const names[] = {"Device Firmware Update", "IrDA Bridge",
                                            "Test & Measurement Class"};
        return makeClass(c, s, p, "Application Specific",
                         s >= 1 && s <= 3 ? names[s - 1] : "Unknown", "");
    }
    case 0xFF:
        return makeClass(c, s, p, "Vendor-specific", "Vendor-specific", "");
    default:
        return makeClass(c, s, p, "Unknown", "", "");
    }
}

std::string ProbeVendorName(const std::string& vendorIdDecimal) {
    return VendorList::sharedInstance().nameForVendor(vendorIdDecimal);
}

} // namespace moorline
