#pragma once

#include <cstdint>
#include <string_view>

namespace moorline {

// Numbers read from the front of untrusted texts (probe trees, model files, event records,
// interface names, version numbers).

// The leading decimal integer: white space skipped, an optional sign, digits up to the first
// other character; 0 when there are none. Saturates at the 64-bit limits.
std::int64_t leadingInteger(std::string_view text);

// Hexadecimal digits after a two-character prefix ("0x"), up to the first other character;
// 0 when there are none or the text is shorter than the prefix. Saturates at 0xFFFFFFFF.
std::uint32_t hexAfterPrefix(std::string_view text);

} // namespace moorline
