/*
 * Splits a dotted version text into three numbers and compares two such versions. The constructor
 * marks parts the text lacks with kMissing, and both the comparison and the display text skip that
 * mark. isGreaterThan asks isLowerThan with the sides swapped, so one rule decides both.
 */
#include "menubar/rules/Version.h"

#include "common/TextNumbers.h"

#include <vector>

namespace moorline {

Version::Version(const std::string& versionString) {
    std::vector<std::string> parts(1);
    for (char c : versionString) {
        if (c == '.')
            parts.emplace_back();
        else
            parts.back() += c;
    }
    major_ = leadingInteger(parts[0]);
    minor_ = parts.size() >= 2 ? leadingInteger(parts[1]) : kMissing;
    patch_ = parts.size() >= 3 ? leadingInteger(parts[2]) : kMissing;
}

bool Version::isLowerThan(const Version* other) const {
    if (!other)
        return false;
    const std::int64_t mine[] = {major_, minor_, patch_};
    const std::int64_t theirs[] = {other->major_, other->minor_, other->patch_};
    // The first differing pair decides: 1.2.9 is lower than 1.10 because 2 < 10, and the patch
    // numbers are not reached.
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
