#include "platform/linux/Edid.h"

#include <array>

namespace moorline {

namespace {

constexpr std::array<std::uint8_t, 8> kHeader{0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
constexpr size_t kDescriptorOffsets[] = {54, 72, 90, 108};
constexpr size_t kDescriptorLength = 18;

// Display descriptor text: up to 13 bytes, ended by a line feed, padded with spaces.
// Non-printable bytes are dropped so the text is safe to log and to store.
std::string descriptorText(std::span<const std::uint8_t> descriptor) {
    std::string text;
    for (size_t i = 5; i < descriptor.size(); ++i) {
        const std::uint8_t c = descriptor[i];
        if (c == 0x0A || c == 0x00)
            break;
        if (c >= 0x20 && c < 0x7F)
            text.push_back(static_cast<char>(c));
    }
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

} // namespace

EdidInfo decodeEdid(std::span<const std::uint8_t> bytes) {
    EdidInfo info;
    if (bytes.size() < kHeader.size())
        return info;
    for (size_t i = 0; i < kHeader.size(); ++i)
        if (bytes[i] != kHeader[i])
            return info;
    info.valid = true;
    if (bytes.size() >= 10) {
        info.manufacturerID = static_cast<std::uint16_t>(bytes[8] << 8 | bytes[9]);
        for (int shift : {10, 5, 0}) {
            const int letter = (info.manufacturerID >> shift) & 0x1F;
            if (letter >= 1 && letter <= 26)
                info.manufacturerLetters.push_back(static_cast<char>('A' + letter - 1));
        }
    }
    if (bytes.size() >= 12)
        info.productCode = static_cast<std::uint16_t>(bytes[10] | bytes[11] << 8);
    if (bytes.size() >= 16)
        info.serialNumber = static_cast<std::uint32_t>(bytes[12]) |
                            static_cast<std::uint32_t>(bytes[13]) << 8 |
                            static_cast<std::uint32_t>(bytes[14]) << 16 |
                            static_cast<std::uint32_t>(bytes[15]) << 24;
    for (size_t offset : kDescriptorOffsets) {
        if (bytes.size() < offset + kDescriptorLength)
            break;
        const auto descriptor = bytes.subspan(offset, kDescriptorLength);
        // Display descriptors start with a zero pixel clock; detailed timings do not.
        if (descriptor[0] != 0 || descriptor[1] != 0)
            continue;
        if (descriptor[3] == 0xFC && info.monitorName.empty())
            info.monitorName = descriptorText(descriptor);
        else if (descriptor[3] == 0xFF && info.serialText.empty())
            info.serialText = descriptorText(descriptor);
    }
    return info;
}

} // namespace moorline
