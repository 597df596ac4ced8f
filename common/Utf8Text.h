#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace moorline {

// Text from outside (setup files, devices, displays, host commands) made fit for files that
// other programs read.
class Utf8Text {
public:
    // Length of the valid UTF-8 sequence at text[i] (no overlong forms, no surrogates, nothing
    // above U+10FFFF), or 0 when the bytes there are not one.
    static std::size_t sequenceLength(std::string_view text, std::size_t i);
    // Every byte that does not belong to a valid sequence becomes U+FFFD.
    static std::string valid(std::string_view text);
    // valid(), without the characters XML 1.0 cannot carry even as a character reference:
    // control characters other than tab, line feed and carriage return, U+FFFE and U+FFFF.
    static std::string forXml(std::string_view text);
    // At most maxCharacters characters of valid(), each control character (C0, DEL, C1) as
    // "?": a piece of untrusted text that is safe to show in a message or a log line.
    static std::string shown(std::string_view text, std::size_t maxCharacters);
};

} // namespace moorline
