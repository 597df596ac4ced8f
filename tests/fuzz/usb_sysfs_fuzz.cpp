// The sysfs "descriptors" attribute split into device and configuration descriptors, and the
// answers served from it, on arbitrary bytes.
#include "platform/linux/UsbSysfsDecoding.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace moorline;
    const UsbCachedDescriptors copy = splitUsbDescriptors(std::span(data, size));
    std::uint8_t buffer[256];
    std::uint32_t transferred = 0;
    for (std::uint16_t value : {0x0100, 0x0200, 0x0201, 0x0203}) {
        const UsbSetup setup{0x80, 6, value, 0, 0xFFFF};
        if (answerFromKernelCopy(copy, 1, setup, buffer, transferred) &&
            transferred > sizeof buffer)
            __builtin_trap();
    }
    return 0;
}
