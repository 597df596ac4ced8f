#include "monitor/usbprobe/DecodeCommClassDescriptor.h"

#include "monitor/usbprobe/BusProbeDevice.h"
#include "monitor/usbprobe/DescriptorDecoder.h"
#include "monitor/usbprobe/ProbeHelpers.h"

#include <iterator>
#include <string>

namespace moorline {

namespace {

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
};

} // namespace

void DecodeCommClassDescriptor::decodeBytes(DescriptorBytes bytes, BusProbeDevice& thisDevice) {
    DescriptorBytes desc = bytes.prefix(bytes.u8(0));
    unsigned subtype = desc.u8(2);
    std::string name = subtype < std::size(kFunctionalNames)
                           ? kFunctionalNames[subtype]
                           : ProbeFormat("Comm Class Reserved Functional Descriptor (%u)", subtype);
    thisDevice.addProperty(name.c_str(), "", 2);
    DescriptorDecoder::dumpRawDescriptor(desc, thisDevice, 3);
}

} // namespace moorline
