#pragma once

#include <functional>
#include <string>
#include <vector>

namespace moorline {

// The user's preferred languages, and the best of an application's localizations for them.
class PreferredLocalization {
public:
    // Reads an environment variable (null when unset).
    using Environment = std::function<const char*(const char* name)>;

    // The languages in the order the C library tries them for messages: the locale is the first
    // of LC_ALL, LC_MESSAGES, LANG that is set and not empty; in the "C" (or "POSIX") locale
    // there is no preference; otherwise LANGUAGE, when set, lists the languages, else the
    // locale names the one language. Entries are locale names ("pt_BR.UTF-8") or tags ("pt-BR").
    static std::vector<std::string> preferredLanguages(const Environment& environment);
    static std::vector<std::string> preferredLanguages(); // of this process

    // A locale name or tag as a tag with its script: "zh_TW.UTF-8" gives "zh-Hant-TW",
    // "de_DE@euro" gives "de-DE"; empty for "C" and "POSIX".
    static std::string languageTag(const std::string& language);

    // The first of the localizations (tags such as "pt-PT", "zh-Hans") that serves the first
    // language that any of them serves: same language, and same script where the localization
    // names one (a region never excludes). None serves: the first localization.
    static std::string bestLocalization(const std::vector<std::string>& languages,
                                        const std::vector<std::string>& localizations);
};

} // namespace moorline
