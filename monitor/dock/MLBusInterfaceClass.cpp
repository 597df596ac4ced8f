/*
 * Names an interface-level class triple: a switch on the class number picks the branch and, where
 * the subclass or protocol has a run of consecutive values, a fixed table gives the name. Numbers
 * outside a table get the fallback that the branch passes, and class numbers without a case end up
 * as "Unknown". Each branch sets all three names together, so no name of an earlier triple
 * survives.
 */
#include "monitor/dock/MLBusInterfaceClass.h"

#include <array>

namespace moorline {

namespace {

// names[value - 1] for 1..size, otherwise fallback.
template <size_t N>
const char* pick(unsigned value, const std::array<const char*, N>& names, const char* fallback) {
    // The lower bound matters: value is unsigned, so 0 - 1 would wrap to a huge index. With six
    // names, 6 picks names[5] and 7 gives the fallback.
    return value >= 1 && value <= N ? names[value - 1] : fallback;
}

// In these tables the order of the names is the numbering, and the declared size must equal their
// count: a spare slot would hold a null pointer, from which setNames() cannot build a std::string.
constexpr std::array<const char*, 3> kAudioSubclasses{"Control", "Streaming", "Streaming"};
constexpr std::array<const char*, 6> kMassStorageSubclasses{
    "Reduced Block Commands", "ATAPI", "QIC-157", "UFI", "SFF-8070i", "SCSI"};
constexpr std::array<const char*, 2> kHubProtocols{"Multi TT Hub configured as a Single TT Hub",
                                                   "Multi TT Hub"};
constexpr std::array<const char*, 7> kCommDataSubclasses{
    "Direct Line Model",   "Abstract Model", "Telephone Model",
    "Multi Channel Model", "CAPI Model",     "Ethernet Networking Model",
    "ATM Networking Model"};
constexpr std::array<const char*, 3> kVideoSubclasses{"Control", "Streaming",
                                                      "Interface Collection"};
constexpr std::array<const char*, 3> kApplicationSubclasses{"Device Firmware Update", "IrDA Bridge",
                                                            "Test & Measurement Class"};

} // namespace

void MLBusInterfaceClass::updateNames() {
    const unsigned subclass = subclassNumber();
    const unsigned protocol = protocolNumber();
    switch (classNumber()) {
    case 1:
        setNames("Audio", pick(subclass, kAudioSubclasses, "Unknown"), "");
        break;
    case 2:
        setNames("Communications-Control", "", "");
        break;
    case 3:
        setNames("HID", subclass == 1 ? "Boot Interface" : "", "");
        break;
    case 5:
        setNames("Physical", "", "");
        break;
    case 6:
        setNames("Image", "", "");
        break;
    case 7:
        setNames("Printer", "", "");
        break;
    case 8:
        setNames("Mass Storage", pick(subclass, kMassStorageSubclasses, "Unknown"), "");
        break;
    case 9:
        // For hubs the protocol, not the subclass, selects the name: 2 gives "Multi TT Hub".
        setNames("Hub", "", pick(protocol, kHubProtocols, ""));
        break;
    case 10:
        setNames("Communications-Data",
                 pick(subclass, kCommDataSubclasses, "Unknown Comm Class Model"), "");
        break;
    case 11:
        setNames("Chip/Smart-Card", "", "");
        break;
    case 13:
        setNames("Content-Security", "", "");
        break;
    case 14:
        setNames("Video", pick(subclass, kVideoSubclasses, "Unknown"), "");
        break;
    case 220:
        setNames("Diagnostic Device",
                 subclass == 1 ? "Reprogrammable Diagnostic Device" : "Unknown", "");
        break;
    case 224:
        setNames("Wireless Controller", subclass == 1 ? "RF Controller" : "Unknown",
                 protocol == 1 ? "Bluetooth Programming Interface" : "Unknown");
        break;
    case 254:
        setNames("Application Specific", pick(subclass, kApplicationSubclasses, "Unknown"), "");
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
