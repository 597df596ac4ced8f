/*
 * Turns a device-level class triple into display names through one switch on the class number;
 * every branch sets all three names at once, so none from an earlier triple remains.
 */
#include "monitor/dock/MLBusDeviceClass.h"

namespace moorline {

namespace {
const char* oneOrUnknown(unsigned value, unsigned expected, const char* name) {
    return value == expected ? name : "Unknown";
}
} // namespace

void MLBusDeviceClass::updateNames() {
    const unsigned subclass = subclassNumber();
    const unsigned protocol = protocolNumber();
    switch (classNumber()) {
    case 0:
        setNames("Composite", "", "");
        break;
    case 2:
        setNames("Communication", "", "");
        break;
    case 9: {
        // A hub's protocol number tells how it handles speeds; 0 and anything above 3 fall to the
        // last name.
        const char* name = protocol == 1   ? "High Speed Single Transaction Translator"
                           : protocol == 2 ? "High Speed Multiple Transaction Translators"
                           : protocol == 3 ? "SuperSpeed"
                                           : "Full/Low Speed";
        setNames("Hub", "", name);
        break;
    }
    case 220:
        setNames("Diagnostic Device", oneOrUnknown(subclass, 1, "Reprogrammable Diagnostic Device"),
                 oneOrUnknown(protocol, 1, "USB2 Compliance Device"));
        break;
    case 224:
        setNames("Wireless Controller", oneOrUnknown(subclass, 1, "RF Controller"),
                 oneOrUnknown(protocol, 1, "Bluetooth Programming Interface"));
        break;
    case 239:
        // The triple 239, 2, 1 gives all three known names; with subclass 3 only the middle one
        // becomes "Unknown", as each number is checked by itself.
        setNames("Miscellaneous", oneOrUnknown(subclass, 2, "Common Class"),
                 oneOrUnknown(protocol, 1, "Interface Association"));
        break;
    case 255:
        setNames("Vendor-specific", "Vendor-specific", "");
        break;
    default:
        setNames("Unknown", "", "");
        break;
    }
}

} // namespace moorline
