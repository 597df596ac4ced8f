#include "common/Utf8Text.h"

namespace moorline {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Characters that no XML 1.0 document can contain.
bool outsideXml(std::string_view sequence) {
    if (sequence.size() == 1) {
        const auto c = static_cast<unsigned char>(sequence[0]);
        return c < 0x20 && c != '\t' && c != '\n' && c != '\r';
    }
    return sequence == "\xEF\xBF\xBE" || sequence == "\xEF\xBF\xBF";
}

template <typename Keep> std::string rebuild(std::string_view text, Keep keep) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = Utf8Text::sequenceLength(text, i);
        if (length == 0) {
            out += kReplacement;
            ++i;
            continue;
        }
        const std::string_view sequence = text.substr(i, length);
        if (keep(sequence))
            out += sequence;
        i += length;
    }
    return out;
}

} // namespace

std::size_t Utf8Text::sequenceLength(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80)
        return 1;
    std::size_t length;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (i + length > text.size() || byte(i + 1) < low || byte(i + 1) > high)
        return 0;
    for (std::size_t k = 2; k < length; ++k) {
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF)
            return 0;
    }
    return length;
}

std::string Utf8Text::valid(std::string_view text) {
    return rebuild(text, [](std::string_view) { return true; });
}

std::string Utf8Text::forXml(std::string_view text) {
    return rebuild(text, [](std::string_view sequence) { return !outsideXml(sequence); });
}

std::string Utf8Text::shown(std::string_view text, std::size_t maxCharacters) {
    const std::string checked = valid(text);
    std::string out;
    std::size_t characters = 0;
    for (std::size_t i = 0; i < checked.size() && characters < maxCharacters; ++characters) {
        const std::size_t length = sequenceLength(checked, i);
        const auto lead = static_cast<unsigned char>(checked[i]);
        const bool c1 = lead == 0xC2 && static_cast<unsigned char>(checked[i + 1]) < 0xA0;
        if (lead < 0x20 || lead == 0x7F || c1)
            out += '?';
        else
            out.append(checked, i, length);
        i += length;
    }
    return out;
}

} // namespace moorline
