// The HID report parser over arbitrary bytes, at an arbitrary base depth.
#include "monitor/usbprobe/BusProbeDevice.h"
#include "monitor/usbprobe/DecodeHIDDescriptor.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    moorline::BusProbeDevice device;
    std::span<const std::uint8_t> report(data + 1, size - 1);
    // The declared length may exceed what arrived; the parser must stop at the bytes it has.
    moorline::DecodeHIDDescriptor::decodeHIDReport(moorline::DescriptorBytes(report), device,
                                                   data[0] % 8,
                                                   static_cast<std::uint32_t>(size - 1 + data[0]));
    return 0;
}
