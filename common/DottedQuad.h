#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace moorline {

// IPv4 addresses written as four decimal numbers separated by dots ("127.0.0.10"). The C
// library reads a group with a leading zero as octal ("127.0.0.010" is 127.0.0.8), so text of
// this shape is turned into its plain form before anything resolves or connects to it.
class DottedQuad {
public:
    static constexpr std::size_t kAnyLength = static_cast<std::size_t>(-1);

    // Four groups of decimal digits and three dots, nothing else.
    static bool hasShape(std::string_view text);
    // Each group read as a decimal number, written without leading zeros ("127.0.0.010" gives
    // "127.0.0.10"); none when text lacks the shape, a group has more than maxDigits digits or
    // is above 255.
    static std::optional<std::string> normalized(std::string_view text,
                                                 std::size_t maxDigits = kAnyLength);
};

} // namespace moorline
