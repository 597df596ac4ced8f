/*
 * Copies the text byte by byte and puts a question mark in place of control characters.
 */
#include "tools/ctl/TerminalText.h"

namespace moorline {

std::string printableText(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Unsigned, because a negative char from a UTF-8 sequence would pass the test for less
        // than 0x20.
        const auto byte = static_cast<unsigned char>(text[i]);
        const bool c0 = (byte < 0x20 && byte != '\n' && byte != '\t') || byte == 0x7F;
        // U+0080 to U+009F in UTF-8: 0xC2 followed by 0x80 to 0x9F.
        const bool c1 = byte == 0xC2 && i + 1 < text.size() &&
                        static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                        static_cast<unsigned char>(text[i + 1]) <= 0x9F;
        // Two bytes become one mark: 0xC2 0x9B gives a single "?", and the extra step skips the
        // second byte.
        if (c1) {
            result += '?';
            ++i;
        } else {
            result += c0 ? '?' : text[i];
        }
    }
    return result;
}

} // namespace moorline
