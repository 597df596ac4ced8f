#pragma once

#include "menubar/rules/PatchDate.h"

#include <optional>
#include <string>
#include <string_view>

namespace moorline {

// The update server's version file: on its first significant line the newest suite version
// and the package URL, on its second the date of the newest dock-model database and the
// archive URL, each pair separated by ";". A line is significant when it is longer than four
// characters once every "\r" and space is removed.
struct VersionFile {
    std::optional<std::string> appVersion;
    std::optional<std::string> appURL;
    std::optional<PatchDate::Time> patchDate;
    std::optional<std::string> patchURL;

    static VersionFile parse(std::string_view text);
    // Why text is not a version file, as a message that shows at most kShownCharacters of the
    // offending line as it stands in the file, spaces included (control characters as "?");
    // none when it is one. A version file has a
    // version line whose version is MAJOR[.MINOR[...]], a date on its patch line when it has
    // one, and URLs of printable ASCII.
    static std::optional<std::string> problem(std::string_view text);
    static constexpr std::size_t kShownCharacters = 80;

    bool operator==(const VersionFile&) const = default;
};

} // namespace moorline
