#include "common/DottedQuad.h"

namespace moorline {

namespace {

// Calls group(digits) for each of the four groups; false when text is not four digit groups
// joined by dots or group says no.
template <typename Group> bool forEachGroup(std::string_view text, Group group) {
    std::size_t at = 0;
    for (int groups = 0; groups < 4; ++groups) {
        if (groups > 0) {
            if (at == text.size() || text[at] != '.')
                return false;
            ++at;
        }
        const std::size_t start = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9')
            ++at;
        if (at == start || !group(text.substr(start, at - start)))
            return false;
    }
    return at == text.size();
}

} // namespace

bool DottedQuad::hasShape(std::string_view text) {
    return forEachGroup(text, [](std::string_view) { return true; });
}

std::optional<std::string> DottedQuad::normalized(std::string_view text, std::size_t maxDigits) {
    std::string plain;
    const bool ok = forEachGroup(text, [&](std::string_view digits) {
        if (digits.size() > maxDigits)
            return false;
        unsigned value = 0;
        for (const char digit : digits) {
            value = value * 10 + static_cast<unsigned>(digit - '0');
            if (value > 255)
                return false;
        }
        plain += (plain.empty() ? "" : ".") + std::to_string(value);
        return true;
    });
    if (!ok)
        return std::nullopt;
    return plain;
}

} // namespace moorline
