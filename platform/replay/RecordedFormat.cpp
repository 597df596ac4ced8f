/*
 * Converts bytes, numbers and request keys to text and back for the recording format. Printing
 * uses lower-case forms, while parsing also takes upper-case digits and answers bad text with
 * nullopt. Every parser here reads its digits through hexDigit.
 */
#include "platform/replay/RecordedFormat.h"

#include "platform/replay/RecordedDevice.h"

#include <cctype>
#include <cstdio>

namespace moorline {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

namespace recordedformat {

std::string hexBytes(const std::vector<std::uint8_t>& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 3);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0)
            text += ' ';
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

std::optional<std::vector<std::uint8_t>> parseHexBytes(std::string_view text) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() / 2);
    std::size_t i = 0;
    while (i < text.size()) {
        // The cast matters because std::isspace is undefined for negative char values.
        if (std::isspace(static_cast<unsigned char>(text[i]))) {
            ++i;
            continue;
        }
        // White space is skipped only before a pair, so "1201" and "12 01" both parse, while "1 2"
        // and a single digit left at the end fail.
        if (i + 1 >= text.size())
            return std::nullopt;
        int high = hexDigit(text[i]);
        int low = hexDigit(text[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
        i += 2;
    }
    return bytes;
}

std::string hexNumber(std::uint64_t value, int digits) {
    // The longest result for 64 bits is 2 + 16 characters and the terminator, 19 in all, provided
    // digits is at most 16.
    char text[24];
    std::snprintf(text, sizeof text, "0x%0*llx", digits, static_cast<unsigned long long>(value));
    return text;
}

std::optional<std::uint64_t> parseNumber(std::string_view text, std::uint64_t maximum) {
    int base = 10;
    // "0x" alone is not taken as a prefix, so its 'x' fails as a digit below.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    // Sixteen hex digits just fill 64 bits and sixteen decimal digits stay below that, so value
    // cannot overflow in the loop. Leading zeros count towards the limit.
    if (text.empty() || text.size() > 16)
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        int digit = hexDigit(c);
        // hexDigit also accepts a to f, which the base test refuses in decimal text.
        if (digit < 0 || digit >= base)
            return std::nullopt;
        value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
        if (value > maximum)
            return std::nullopt;
    }
    return value;
}

} // namespace recordedformat

std::string RecordedRequestKey::text() const {
    char buffer[32];
    if (wLength)
        std::snprintf(buffer, sizeof buffer, "%02x %02x %04x %04x %04x", bmRequestType, bRequest,
                      wValue, wIndex, *wLength);
    else
        std::snprintf(buffer, sizeof buffer, "%02x %02x %04x %04x", bmRequestType, bRequest, wValue,
                      wIndex);
    return buffer;
}

std::optional<RecordedRequestKey> RecordedRequestKey::fromText(std::string_view text) {
    // Fields of 2, 2, 4, 4 and optionally 4 hex digits, separated by single blanks.
    static constexpr std::size_t widths[] = {2, 2, 4, 4, 4};
    std::uint64_t fields[5] = {};
    std::size_t count = 0;
    std::size_t position = 0;
    // Fields start at offsets 0, 3, 6, 11 and 16. Text that ends right after a field leaves the
    // loop there, so a key of four fields ends at 15 with count 4.
    while (count < 5) {
        std::size_t width = widths[count];
        if (position + width > text.size())
            return std::nullopt;
        std::string_view field = text.substr(position, width);
        std::uint64_t value = 0;
        for (char c : field) {
            int digit = hexDigit(c);
            if (digit < 0)
                return std::nullopt;
            value = value * 16 + static_cast<std::uint64_t>(digit);
        }
        fields[count++] = value;
        position += width;
        if (position == text.size())
            break;
        if (text[position] != ' ')
            return std::nullopt;
        ++position;
    }
    if (position != text.size() || count < 4)
        return std::nullopt;
    RecordedRequestKey key;
    key.bmRequestType = static_cast<std::uint8_t>(fields[0]);
    key.bRequest = static_cast<std::uint8_t>(fields[1]);
    key.wValue = static_cast<std::uint16_t>(fields[2]);
    key.wIndex = static_cast<std::uint16_t>(fields[3]);
    // Without a fifth field wLength stays empty, and ReplayUsbDevice uses such a key as the
    // fallback for any length.
    if (count == 5)
        key.wLength = static_cast<std::uint16_t>(fields[4]);
    return key;
}

} // namespace moorline
