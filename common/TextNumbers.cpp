#include "common/TextNumbers.h"

#include <cctype>
#include <limits>

namespace moorline {

std::int64_t leadingInteger(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // Accumulate up to 2^63, the magnitude of the smallest 64-bit value.
    constexpr std::uint64_t kLimit = std::uint64_t{1} << 63;
    std::uint64_t value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        const auto digit = static_cast<std::uint64_t>(text[i] - '0');
        value = value > (kLimit - digit) / 10 ? kLimit : value * 10 + digit;
    }
    if (negative)
        return value == kLimit ? std::numeric_limits<std::int64_t>::min()
                               : -static_cast<std::int64_t>(value);
    return value >= kLimit ? std::numeric_limits<std::int64_t>::max()
                           : static_cast<std::int64_t>(value);
}

std::uint32_t hexAfterPrefix(std::string_view text) {
    std::uint64_t value = 0;
    for (size_t i = 2; i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i])); ++i) {
        const int c = std::tolower(static_cast<unsigned char>(text[i]));
        value = value * 16 + static_cast<std::uint64_t>(c <= '9' ? c - '0' : c - 'a' + 10);
        if (value > 0xFFFFFFFFu)
            return 0xFFFFFFFFu;
    }
    return static_cast<std::uint32_t>(value);
}

} // namespace moorline
