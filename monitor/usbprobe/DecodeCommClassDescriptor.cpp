#include "monitor/usbprobe/DecodeCommClassDescriptor.h"

#include "monitor/usbprobe/BusProbeDevice.h"
#include "monitor/usbprobe/ClassDescriptorFields.h"
#include "monitor/usbprobe/DescriptorDecoder.h"
#include "monitor/usbprobe/ProbeHelpers.h"

#include <iterator>
#include <string>

namespace moorline {

namespace {

constexpr std::uint8_t kCSInterface = 0x24;

constexpr const char* kFunctionalNames[] = {
    "Comm Class Header Functional Descriptor",
    "Comm Class Call Management Functional Descriptor",
    "Comm Class Abstract Control Management Functional Descriptor",
    "Comm Class Direct Line Management Functional Descriptor",
    "Comm Class Telephone Ringer Functional Descriptor",
    "Comm Class Call and LIne State Reporting Functional Descriptor",
    "Comm Class Union Functional Descriptor",
    "Comm Class Country Selection Functional Descriptor",
    "Comm Class Telephone Operational Modes Functional Descriptor",
    "Comm Class USB Terminal Functional Descriptor",
    "Comm Class Network Channel Terminal Functional Descriptor",
    "Comm Class Protocol Unit Functional Descriptor",
    "Comm Class Extension Unit Functional Descriptor",
    "Comm Class Multi-Channel Management Functional Descriptor",
    "Comm Class CAPI Control Management Functional Descriptor",
    "Comm Class Ethernet Networking Functional Descriptor",
    "Comm Class ATM Networking Functional Descriptor",
    "Comm Class Wireless Handset Control Model Functional Descriptor",
    "Comm Class Mobile Direct Line Model Functional Descriptor",
    "Comm Class MDLM Detail Functional Descriptor",
    "Comm Class Device Management Model Functional Descriptor",
    "Comm Class OBEX Functional Descriptor",
    "Comm Class Command Set Functional Descriptor",
    "Comm Class Command Set Detail Functional Descriptor",
    "Comm Class Telephone Control Model Functional Descriptor",
    "Comm Class OBEX Service Identifier Functional Descriptor",
    "Comm Class NCM Functional Descriptor",
    "Comm Class MBIM Functional Descriptor",
    "Comm Class MBIM Extended Functional Descriptor",
};

// Capability bits, in bit order, as the subclass specifications define them.
constexpr const char* kCallManagementCaps[] = {
    "Device handles call management itself",
    "Device can send/receive call management information over a Data Class interface",
};
constexpr const char* kAbstractControlCaps[] = {
    "Set_Comm_Feature, Clear_Comm_Feature and Get_Comm_Feature supported",
    "Set_Line_Coding, Set_Control_Line_State, Get_Line_Coding and Serial_State supported",
    "Send_Break supported",
    "Network_Connection notification supported",
};
constexpr const char* kDirectLineCaps[] = {
    "Pulse_Setup, Send_Pulse and Set_Pulse_Time supported",
    "Set_Aux_Line_State, Ring_Aux_Jack and Aux_Jack_Hook_State supported",
    "Device requires an extra Pulse_Setup request during pulse dialing",
};
constexpr const char* kCallLineStateCaps[] = {
    "Reports interrupted dialtone",
    "Reports ringback, busy and fast busy states",
    "Reports caller ID information",
    "Reports incoming distinctive ringing patterns",
    "Can report DTMF digits input remotely over the telephone line",
    "Supports line state change notification",
};
constexpr const char* kOperationalModes[] = {"Simple mode supported", "Standalone mode supported",
                                             "Computer centric mode supported"};
constexpr const char* kMultiChannelCaps[] = {"Non-volatile memory supported",
                                             "Clear_Unit_Parameter supported",
                                             "Set_Unit_Parameter supported"};
constexpr const char* kCapiCaps[] = {"Intelligent CAPI device"};
constexpr const char* kTerminalOptions[] = {"Wrapper used"};
constexpr const char* kEthernetStatistics[] = {
    "XMIT_OK",
    "RCV_OK",
    "XMIT_ERROR",
    "RCV_ERROR",
    "RCV_NO_BUFFER",
    "DIRECTED_BYTES_XMIT",
    "DIRECTED_FRAMES_XMIT",
    "MULTICAST_BYTES_XMIT",
    "MULTICAST_FRAMES_XMIT",
    "BROADCAST_BYTES_XMIT",
    "BROADCAST_FRAMES_XMIT",
    "DIRECTED_BYTES_RCV",
    "DIRECTED_FRAMES_RCV",
    "MULTICAST_BYTES_RCV",
    "MULTICAST_FRAMES_RCV",
    "BROADCAST_BYTES_RCV",
    "BROADCAST_FRAMES_RCV",
    "RCV_CRC_ERROR",
    "TRANSMIT_QUEUE_LENGTH",
    "RCV_ERROR_ALIGNMENT",
    "XMIT_ONE_COLLISION",
    "XMIT_MORE_COLLISIONS",
    "XMIT_DEFERRED",
    "XMIT_MAX_COLLISIONS",
    "RCV_OVERRUN",
    "XMIT_UNDERRUN",
    "XMIT_HEARTBEAT_FAILURE",
    "XMIT_TIMES_CRS_LOST",
    "XMIT_LATE_COLLISIONS",
};
constexpr const char* kAtmDataCaps[] = {nullptr, "Type 1 (ATM cells) supported",
                                        "Type 2 (ATM header template and payload) supported",
                                        "Type 3 (AAL5 SDU) supported"};
constexpr const char* kNcmCaps[] = {
    "SetEthernetPacketFilter supported",
    "GetNetAddress and SetNetAddress supported",
    "SendEncapsulatedCommand and GetEncapsulatedResponse supported",
    "GetMaxDatagramSize and SetMaxDatagramSize supported",
    "GetCrcMode and SetCrcMode supported",
    "8-byte GetNtbInputSize and SetNtbInputSize supported",
};
constexpr const char* kMbimCaps[] = {
    nullptr, nullptr,
    nullptr, "GetMaxDatagramSize and SetMaxDatagramSize supported",
    nullptr, "8-byte GetNtbInputSize and SetNtbInputSize supported",
};

class FunctionalFields {
public:
    FunctionalFields(ClassDescriptorFields& f, UsbDevice& deviceIntf)
        : f_(f), d_(f.bytes()), intf_(deviceIntf) {}

    void decode(unsigned subtype) {
        switch (subtype) {
        case 0x00:
            f_.bcd("bcdCDC:", 3);
            return;
        case 0x01:
            bitmap8("bmCapabilities:", 3, kCallManagementCaps);
            f_.u8("bDataInterface:", 4);
            return;
        case 0x02:
            bitmap8("bmCapabilities:", 3, kAbstractControlCaps);
            return;
        case 0x03:
            bitmap8("bmCapabilities:", 3, kDirectLineCaps);
            return;
        case 0x04:
            f_.u8("bRingerVolSteps:", 3);
            f_.u8("bNumRingerPatterns:", 4);
            return;
        case 0x05:
            f_.hex("bmCapabilities:", d_.u32(3), 8);
            f_.bitNames(d_.u32(3), kCallLineStateCaps);
            return;
        case 0x06:
            f_.u8("bControlInterface:", 3);
            f_.u8List("bSubordinateInterface", 4, f_.size());
            return;
        case 0x07:
            countrySelection();
            return;
        case 0x08:
            bitmap8("bmCapabilities:", 3, kOperationalModes);
            return;
        case 0x09:
            f_.u8("bEntityId:", 3);
            f_.u8("bInterfaceNo:", 4);
            f_.u8("bOutInterfaceNo:", 5);
            bitmap8("bmOptions:", 6, kTerminalOptions);
            f_.u8List("bChildId", 7, f_.size());
            return;
        case 0x0A:
            f_.u8("bEntityId:", 3);
            f_.string("iName:", 4, intf_);
            f_.u8("bChannelIndex:", 5);
            physicalInterface(d_.u8(6));
            return;
        case 0x0B:
            f_.u8("bEntityId:", 3);
            f_.hex("bProtocol:", d_.u8(4), 2);
            f_.u8List("bChildId", 5, f_.size());
            return;
        case 0x0C:
            f_.u8("bEntityId:", 3);
            f_.hex("bExtensionCode:", d_.u8(4), 2);
            f_.string("iName:", 5, intf_);
            f_.u8List("bChildId", 6, f_.size());
            return;
        case 0x0D:
            bitmap8("bmCapabilities:", 3, kMultiChannelCaps);
            return;
        case 0x0E:
            bitmap8("bmCapabilities:", 3, kCapiCaps);
            return;
        case 0x0F:
            ethernetNetworking();
            return;
        case 0x10:
            f_.string("iEndSystemIdentifier:", 3, intf_);
            bitmap8("bmDataCapabilities:", 4, kAtmDataCaps);
            f_.hex("bmATMDeviceStatistics:", d_.u8(5), 2);
            f_.u16("wType2MaxSegmentSize:", 6);
            f_.u16("wType3MaxSegmentSize:", 8);
            f_.u16("wMaxVC:", 10);
            return;
        case 0x11:
        case 0x15:
            f_.bcd("bcdVersion:", 3);
            return;
        case 0x12:
            f_.bcd("bcdVersion:", 3);
            f_.field("bGUID:", f_.guid(5));
            return;
        case 0x13:
        case 0x17:
            f_.hex("bGuidDescriptorType:", d_.u8(3), 2);
            f_.dumpContents(4);
            return;
        case 0x14:
        case 0x18:
            f_.bcd("bcdVersion:", 3);
            f_.u16("wMaxCommand:", 5);
            return;
        case 0x16:
            f_.bcd("bcdVersion:", 3);
            f_.string("iCommandSet:", 5, intf_);
            f_.field("bGUID:", f_.guid(6));
            return;
        case 0x19:
            f_.field("bmOBEXRole:",
                     ProbeFormat("0x%02X (%s)", d_.u8(3), (d_.u8(3) & 1) ? "client" : "server"));
            f_.field("bOBEXServiceUUID:", f_.guid(4));
            f_.hex("wOBEXServiceVersion:", d_.u16(20), 4);
            return;
        case 0x1A:
            f_.bcd("bcdNcmVersion:", 3);
            bitmap8("bmNetworkCapabilities:", 5, kNcmCaps);
            return;
        case 0x1B:
            f_.bcd("bcdMBIMVersion:", 3);
            f_.u16("wMaxControlMessage:", 5);
            f_.u8("bNumberFilters:", 7);
            f_.u8("bMaxFilterSize:", 8);
            f_.u16("wMaxSegmentSize:", 9);
            bitmap8("bmNetworkCapabilities:", 11, kMbimCaps);
            return;
        case 0x1C:
            f_.bcd("bcdMBIMExtendedVersion:", 3);
            f_.u8("bMaxOutstandingCommandMessages:", 5);
            f_.u16("wMTU:", 6);
            return;
        default:
            f_.dumpContents(3);
        }
    }

private:
    void bitmap8(const char* name, std::size_t offset, std::span<const char* const> bits) {
        f_.hex(name, d_.u8(offset), 2);
        f_.bitNames(d_.u8(offset), bits);
    }

    void countrySelection() {
        f_.string("iCountryCodeRelDate:", 3, intf_);
        for (std::size_t offset = 4, i = 0; offset + 1 < f_.size(); offset += 2, ++i)
            f_.hex(ProbeFormat("wCountryCode(%zu):", i).c_str(), d_.u16(offset), 4);
    }

    void physicalInterface(unsigned value) {
        const char* name = value == 0     ? "None"
                           : value == 1   ? "ISDN"
                           : value <= 200 ? "Reserved"
                                          : "Vendor specific";
        f_.field("bPhysicalInterface:", ProbeFormat("%u (%s)", value, name));
    }

    void ethernetNetworking() {
        f_.string("iMACAddress:", 3, intf_);
        std::uint32_t statistics = d_.u32(4);
        f_.hex("bmEthernetStatistics:", statistics, 8);
        f_.bitNames(statistics, kEthernetStatistics);
        f_.u16("wMaxSegmentSize:", 8);
        unsigned filters = d_.u16(10);
        f_.field("wNumberMCFilters:",
                 ProbeFormat("0x%04X (%u filters, %s)", filters, filters & 0x7FFF,
                             (filters & 0x8000) ? "imperfect filtering" : "perfect filtering"));
        f_.u8("bNumberPowerFilters:", 12);
    }

    ClassDescriptorFields& f_;
    DescriptorBytes d_;
    UsbDevice& intf_;
};

} // namespace

void DecodeCommClassDescriptor::decodeBytes(DescriptorBytes bytes, BusProbeDevice& thisDevice,
                                            UsbDevice& deviceIntf) {
    DescriptorBytes desc = bytes.prefix(bytes.u8(0));
    unsigned subtype = desc.u8(2);
    std::string name = subtype < std::size(kFunctionalNames)
                           ? kFunctionalNames[subtype]
                           : ProbeFormat("Comm Class Reserved Functional Descriptor (%u)", subtype);
    thisDevice.addProperty(name.c_str(), "", 2);
    DescriptorDecoder::dumpRawDescriptor(desc, thisDevice, 3);
    // Functional descriptors are class-specific interface descriptors; anything else in a
    // communications interface is shown by its bytes alone.
    if (desc.u8(1) != kCSInterface || subtype >= std::size(kFunctionalNames))
        return;
    ClassDescriptorFields fields(thisDevice, desc);
    FunctionalFields(fields, deviceIntf).decode(subtype);
}

} // namespace moorline
