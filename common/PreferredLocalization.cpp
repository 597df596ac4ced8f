#include "common/PreferredLocalization.h"

#include <cctype>
#include <cstdlib>

namespace moorline {

namespace {

struct Tag {
    std::string language; // lower case
    std::string script;   // "Hans"; empty when neither given nor implied
    std::string region;   // upper case
};

bool isCLocale(const std::string& name) {
    return name == "C" || name == "POSIX";
}

std::string lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool allLetters(const std::string& text) {
    for (char c : text)
        if (!std::isalpha(static_cast<unsigned char>(c)))
            return false;
    return !text.empty();
}

// Chinese is written in two scripts; which one follows from the region when no script is
// named, as the Unicode likely-subtags data has it (Simplified without a region).
std::string impliedChineseScript(const std::string& region) {
    return region == "TW" || region == "HK" || region == "MO" ? "Hant" : "Hans";
}

Tag parse(const std::string& language) {
    // Locale names: language[_territory][.codeset][@modifier]; tags: language[-Script][-REGION].
    std::string text = language.substr(0, language.find_first_of(".@"));
    for (char& c : text)
        if (c == '_')
            c = '-';
    Tag tag;
    size_t start = 0;
    for (int index = 0; start <= text.size(); ++index) {
        const size_t dash = text.find('-', start);
        const std::string part = text.substr(start, dash - start);
        if (index == 0)
            tag.language = lower(part);
        else if (part.size() == 4 && allLetters(part) && tag.script.empty() && tag.region.empty())
            tag.script = upper(part.substr(0, 1)) + lower(part.substr(1));
        else if (tag.region.empty() && (part.size() == 2 || part.size() == 3))
            tag.region = upper(part);
        if (dash == std::string::npos)
            break;
        start = dash + 1;
    }
    if (tag.language == "zh" && tag.script.empty())
        tag.script = impliedChineseScript(tag.region);
    return tag;
}

} // namespace

std::vector<std::string> PreferredLocalization::preferredLanguages(const Environment& environment) {
    const auto value = [&](const char* name) {
        const char* text = environment(name);
        return std::string(text ? text : "");
    };
    std::string locale;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = value(name);
        if (!locale.empty())
            break;
    }
    if (locale.empty() || isCLocale(locale))
        return {};
    const std::string list = value("LANGUAGE");
    if (list.empty())
        return {locale};
    std::vector<std::string> languages;
    size_t start = 0;
    for (size_t colon;; start = colon + 1) {
        colon = list.find(':', start);
        const std::string entry = list.substr(start, colon - start);
        if (!entry.empty())
            languages.push_back(entry);
        if (colon == std::string::npos)
            break;
    }
    return languages;
}

std::vector<std::string> PreferredLocalization::preferredLanguages() {
    return preferredLanguages([](const char* name) { return std::getenv(name); });
}

std::string PreferredLocalization::languageTag(const std::string& language) {
    if (language.empty() || isCLocale(language.substr(0, language.find_first_of(".@"))))
        return {};
    const Tag tag = parse(language);
    std::string text = tag.language;
    if (!tag.script.empty())
        text += "-" + tag.script;
    if (!tag.region.empty())
        text += "-" + tag.region;
    return text;
}

std::string PreferredLocalization::bestLocalization(const std::vector<std::string>& languages,
                                                    const std::vector<std::string>& localizations) {
    for (const std::string& language : languages) {
        if (languageTag(language).empty())
            continue;
        const Tag wanted = parse(language);
        for (const std::string& localization : localizations) {
            const Tag offered = parse(localization);
            if (offered.language == wanted.language &&
                (offered.script.empty() || offered.script == wanted.script))
                return localization;
        }
    }
    return localizations.empty() ? std::string() : localizations.front();
}

} // namespace moorline
