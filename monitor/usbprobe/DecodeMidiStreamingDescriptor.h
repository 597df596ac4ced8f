#pragma once

#include "monitor/usbprobe/DescriptorBytes.h"

namespace moorline {

class BusProbeDevice;
class UsbDevice;

// Class-specific descriptors of a USB MIDI 1.0 MIDIStreaming interface (audio subclass 3):
// the interface header, MIDI IN and OUT jacks, elements, and the class-specific bulk data
// endpoint with its embedded jacks. Jack and element names are read from the device.
class DecodeMidiStreamingDescriptor {
public:
    static void decodeBytes(DescriptorBytes bytes, BusProbeDevice& thisDevice,
                            UsbDevice& deviceIntf);
};

} // namespace moorline
