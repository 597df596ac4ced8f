// What the Linux USB adapter reads from sysfs, on arbitrary bytes: the "descriptors" attribute
// split into device and configuration descriptors and the answers served from it, the walk of
// a configuration's interfaces, the string descriptors rebuilt from the kernel's texts and the
// language judged from a language table.
#include "platform/linux/UsbSysfsDecoding.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace moorline;
    const std::span<const std::uint8_t> bytes(data, size);
    const UsbCachedDescriptors copy = splitUsbDescriptors(bytes);
    std::uint8_t buffer[256];
    std::uint32_t transferred = 0;
    for (std::uint16_t value : {0x0100, 0x0200, 0x0201, 0x0203}) {
        const UsbSetup setup{0x80, 6, value, 0, 0xFFFF};
        if (answerFromKernelCopy(copy, 1, setup, buffer, transferred) &&
            transferred > sizeof buffer)
            __builtin_trap();
    }

    const std::string_view text(reinterpret_cast<const char*>(data), size);
    UsbKernelStrings strings;
    strings.product = std::string(text);
    strings.configuration = std::string(text);
    for (const auto& configuration : copy.configurations) {
        for (std::uint8_t number : usbInterfaceNumbers(configuration)) {
            usbInterfaceStringIndex(configuration, number, 0);
            strings.interfaces.push_back({number, 0, std::string(text)});
        }
    }
    for (std::uint8_t index = 0; index < 8; ++index)
        usbKernelStringText(strings, copy, size > 0 ? data[0] : 0, index);

    usbKernelStringLanguage(kIOReturnSuccess, bytes);
    if (const auto descriptor = usbStringDescriptor(text)) {
        if (descriptor->size() > 254 || descriptor->size() % 2 != 0 ||
            (*descriptor)[0] != descriptor->size() || (*descriptor)[1] != 3)
            __builtin_trap();
    }
    return 0;
}
