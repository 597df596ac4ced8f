#pragma once

#include <cstdint>
#include <limits>
#include <string>

namespace moorline {

// A dotted version number "MAJOR[.MINOR[.PATCH]]". Parts that the text does not have are
// missing and take no part in comparisons: 1.2 and 1.2.5 compare as equal.
class Version {
public:
    static constexpr std::int64_t kMissing = std::numeric_limits<std::int64_t>::max();

    // All numbers 0.
    Version() = default;
    // Split at "."; each part's value is its leading decimal number (blanks and a sign
    // allowed), 0 without one. Parts after the third are ignored.
    explicit Version(const std::string& versionString);

    std::int64_t major() const { return major_; }
    std::int64_t minor() const { return minor_; }
    std::int64_t patch() const { return patch_; }

    bool isLowerThan(const Version* other) const;
    bool isGreaterThan(const Version* other) const;
    // The numbers that are not missing, joined by ".", for display.
    std::string sanitized() const;

private:
    std::int64_t major_ = 0;
    std::int64_t minor_ = 0;
    std::int64_t patch_ = 0;
};

} // namespace moorline
