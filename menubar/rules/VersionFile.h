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

    bool operator==(const VersionFile&) const = default;
};

} // namespace moorline
