#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace moorline::test {

// A 128-byte EDID base block with the given identity and a monitor-name descriptor, laid out
// as VESA E-EDID 1.4 describes (checksum included).
inline std::vector<std::uint8_t> makeEdid(const char letters[3], std::uint16_t product,
                                          std::uint32_t serial, const std::string& name) {
    std::vector<std::uint8_t> e(128, 0);
    const std::uint8_t header[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    std::copy(header, header + 8, e.begin());
    const std::uint16_t id = static_cast<std::uint16_t>(
        ((letters[0] - 'A' + 1) << 10) | ((letters[1] - 'A' + 1) << 5) | (letters[2] - 'A' + 1));
    e[8] = static_cast<std::uint8_t>(id >> 8);
    e[9] = static_cast<std::uint8_t>(id & 0xFF);
    e[10] = static_cast<std::uint8_t>(product & 0xFF);
    e[11] = static_cast<std::uint8_t>(product >> 8);
    for (int i = 0; i < 4; ++i)
        e[12 + i] = static_cast<std::uint8_t>(serial >> (8 * i));
    e[18] = 1;
    e[19] = 4;
    // First descriptor: a detailed timing (non-zero pixel clock), which must be skipped.
    e[54] = 0x02;
    e[55] = 0x3A;
    // Second descriptor: monitor name.
    e[72 + 3] = 0xFC;
    size_t i = 0;
    for (; i < name.size() && i < 13; ++i)
        e[72 + 5 + i] = static_cast<std::uint8_t>(name[i]);
    if (i < 13)
        e[72 + 5 + i++] = 0x0A;
    for (; i < 13; ++i)
        e[72 + 5 + i] = 0x20;
    // Third descriptor: serial text.
    e[90 + 3] = 0xFF;
    const std::string serialText = "SN123";
    for (size_t k = 0; k < 13; ++k)
        e[90 + 5 + k] = k < serialText.size() ? static_cast<std::uint8_t>(serialText[k])
                                              : (k == serialText.size() ? 0x0A : 0x20);
    std::uint8_t sum = 0;
    for (size_t k = 0; k < 127; ++k)
        sum = static_cast<std::uint8_t>(sum + e[k]);
    e[127] = static_cast<std::uint8_t>(0x100 - sum);
    return e;
}

} // namespace moorline::test
