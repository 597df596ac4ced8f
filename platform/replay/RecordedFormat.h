#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace moorline {

// Text forms shared by the recorded-bus reader and writer.
namespace recordedformat {

// "12 01 00 02" (lower-case, blank-separated).
std::string hexBytes(const std::vector<std::uint8_t>& bytes);
// Hex digit pairs, blanks and other white space between pairs ignored; nullopt on anything
// else or an odd digit count.
std::optional<std::vector<std::uint8_t>> parseHexBytes(std::string_view text);
// "0x" and lower-case hex digits, zero-padded to `digits`.
std::string hexNumber(std::uint64_t value, int digits);
// Decimal, or hex with a "0x" prefix; nullopt unless the whole text is a number <= maximum.
std::optional<std::uint64_t> parseNumber(std::string_view text, std::uint64_t maximum);

} // namespace recordedformat
} // namespace moorline
