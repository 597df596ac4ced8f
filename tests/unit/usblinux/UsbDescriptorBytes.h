#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace moorline::testing {

using Bytes = std::vector<std::uint8_t>;

// A device descriptor (USB 2.0, 9.6.1) with the fields these tests vary.
inline Bytes deviceDescriptor(std::uint16_t vendor, std::uint16_t product,
                              std::uint8_t numConfigurations, std::uint16_t bcdUSB = 0x0200,
                              std::uint8_t deviceClass = 0) {
    return {18,
            1,
            static_cast<std::uint8_t>(bcdUSB & 0xFF),
            static_cast<std::uint8_t>(bcdUSB >> 8),
            deviceClass,
            0,
            0,
            64,
            static_cast<std::uint8_t>(vendor & 0xFF),
            static_cast<std::uint8_t>(vendor >> 8),
            static_cast<std::uint8_t>(product & 0xFF),
            static_cast<std::uint8_t>(product >> 8),
            0x00,
            0x01,
            1,
            2,
            0,
            numConfigurations};
}

// A configuration descriptor (9.6.3) followed by one interface (9.6.5) with one interrupt IN
// endpoint (9.6.6); wTotalLength covers all three.
inline Bytes configuration(std::uint8_t value, std::uint8_t interfaceClass) {
    Bytes bytes = {9, 2,    0,    0,    1, value,
                   0, 0x80, 50, // configuration
                   9, 4,    0,    0,    1, interfaceClass,
                   0, 0,    0, // interface 0
                   7, 5,    0x81, 0x03, 8, 0,
                   12}; // endpoint 1 IN
    bytes[2] = static_cast<std::uint8_t>(bytes.size());
    return bytes;
}

// An interface descriptor (9.6.5) announcing no endpoints.
inline Bytes interfaceDescriptor(std::uint8_t number, std::uint8_t alternate,
                                 std::uint8_t interfaceClass, std::uint8_t stringIndex) {
    return {9, 4, number, alternate, 0, interfaceClass, 0, 0, stringIndex};
}

// A configuration descriptor (9.6.3) with iConfiguration `stringIndex`, followed by `parts`;
// wTotalLength and bNumInterfaces cover them.
inline Bytes configurationOf(std::uint8_t value, std::uint8_t stringIndex,
                             std::initializer_list<Bytes> parts) {
    Bytes bytes = {9, 2, 0, 0, 0, value, stringIndex, 0x80, 50};
    std::uint8_t interfaces = 0;
    for (const Bytes& part : parts) {
        if (part.size() > 3 && part[1] == 4 && part[3] == 0)
            ++interfaces;
        bytes.insert(bytes.end(), part.begin(), part.end());
    }
    bytes[2] = static_cast<std::uint8_t>(bytes.size() & 0xFF);
    bytes[3] = static_cast<std::uint8_t>(bytes.size() >> 8);
    bytes[4] = interfaces;
    return bytes;
}

inline Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

} // namespace moorline::testing
