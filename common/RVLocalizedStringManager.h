#pragma once

#include "common/RVCSVParser.h"

#include <array>
#include <cstdint>
#include <limits>
#include <string>

namespace moorline {

// The texts the applications show, looked up by key ("ML" and three digits) in the string
// table, in the language chosen once when the manager is made. A missing translation falls
// back to the first language column, then to the key itself.
class RVLocalizedStringManager {
public:
    // The language codes a column of the table can carry; the first is the fallback language.
    static constexpr std::array<const char*, 11> kLocalizations = {
        "en", "fr", "de", "it", "pt-PT", "es", "nl", "zh-Hans", "zh-Hant", "ja", "ko"};
    static constexpr std::int64_t kNotFound = std::numeric_limits<std::int64_t>::max();

    RVLocalizedStringManager(LocalizedStringTable localizedStrings,
                             std::string preferredLocalization);

    // The process's manager: the program's string table in the user's language.
    static RVLocalizedStringManager& sharedInstance();

    // The code the manager selects for a localization ("pt-BR" gives "pt-PT", "zh-Hant-TW"
    // gives "zh-Hant", anything unknown "en").
    static std::string localizationForPreferred(const std::string& localization);

    const LocalizedStringTable& localizedStrings() const { return localizedStrings_; }
    const std::string& preferredLocalization() const { return preferredLocalization_; }

    // The column of the preferred localization in the header ("_id"), or kNotFound.
    std::int64_t localizationIndex() const;
    // The text to show for the key; never empty unless the key is.
    std::string localizedStringAtKey(const std::string& key) const;

private:
    LocalizedStringTable localizedStrings_;
    std::string preferredLocalization_;
    std::int64_t localizationIndex_;
};

} // namespace moorline
