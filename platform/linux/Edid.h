#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace moorline {

// The identifying fields of an EDID base block (VESA E-EDID 1.3/1.4). Fields the bytes do not
// hold stay 0 or "".
struct EdidInfo {
    bool valid = false;               // the fixed header is present
    std::uint16_t manufacturerID = 0; // bytes 8-9, big-endian packed letters
    std::uint16_t productCode = 0;    // bytes 10-11, little-endian
    std::uint32_t serialNumber = 0;   // bytes 12-15, little-endian
    std::string manufacturerLetters;  // "DEL", "SAM", ...
    std::string monitorName;          // display descriptor 0xFC
    std::string serialText;           // display descriptor 0xFF

    bool operator==(const EdidInfo&) const = default;
};

// Decodes untrusted bytes; never reads beyond them.
EdidInfo decodeEdid(std::span<const std::uint8_t> bytes);

} // namespace moorline
