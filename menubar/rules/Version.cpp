#include "menubar/rules/Version.h"

#include <cctype>
#include <vector>

namespace moorline {

namespace {

// The leading decimal number of a part, as the platform's integer value of a text reads it:
// leading blanks, an optional sign, digits; 0 without digits; saturating at the 64-bit limits.
std::int64_t integerValue(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    std::uint64_t value = 0;
    const std::uint64_t limit = negative ? std::uint64_t(Version::kMissing) + 1 : Version::kMissing;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        const unsigned digit = static_cast<unsigned>(text[i] - '0');
        if (value > (limit - digit) / 10) {
            value = limit;
            break;
        }
        value = value * 10 + digit;
    }
    if (negative)
        return value == std::uint64_t(Version::kMissing) + 1
                   ? std::numeric_limits<std::int64_t>::min()
                   : -static_cast<std::int64_t>(value);
    return static_cast<std::int64_t>(value);
}

} // namespace

Version::Version(const std::string& versionString) {
    std::vector<std::string> parts(1);
    for (char c : versionString) {
        if (c == '.')
            parts.emplace_back();
        else
            parts.back() += c;
    }
    major_ = integerValue(parts[0]);
    minor_ = parts.size() >= 2 ? integerValue(parts[1]) : kMissing;
    patch_ = parts.size() >= 3 ? integerValue(parts[2]) : kMissing;
}

bool Version::isLowerThan(const Version* other) const {
    if (!other)
        return false;
    const std::int64_t mine[] = {major_, minor_, patch_};
    const std::int64_t theirs[] = {other->major_, other->minor_, other->patch_};
    for (int i = 0; i < 3; ++i) {
        if (mine[i] == kMissing || theirs[i] == kMissing)
            continue;
        if (mine[i] != theirs[i])
            return mine[i] < theirs[i];
    }
    return false;
}

bool Version::isGreaterThan(const Version* other) const {
    return other && other->isLowerThan(this);
}

std::string Version::sanitized() const {
    std::string text;
    for (std::int64_t number : {major_, minor_, patch_}) {
        if (number == kMissing)
            continue;
        if (!text.empty())
            text += '.';
        text += std::to_string(number);
    }
    return text;
}

} // namespace moorline
