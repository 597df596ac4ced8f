// Feeds arbitrary bytes to the string table reader and looks every key up in one language;
// the same bytes also stand for a locale setting (LANG, LANGUAGE) in the language choice.
#include "common/PreferredLocalization.h"
#include "common/RVCSVParser.h"
#include "common/RVLocalizedStringManager.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace moorline;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // The language is picked by the input too, so every column gets its turn.
    const char* code = RVLocalizedStringManager::kLocalizations
        [size == 0 ? 0 : data[size - 1] % RVLocalizedStringManager::kLocalizations.size()];
    const RVLocalizedStringManager manager(RVCSVParser::parseCSVText(bytes), code);
    for (const auto& [key, texts] : manager.localizedStrings())
        if (manager.localizedStringAtKey(key).empty() && !key.empty())
            __builtin_trap(); // a lookup shows at least its key

    const std::vector<std::string> localizations(RVLocalizedStringManager::kLocalizations.begin(),
                                                 RVLocalizedStringManager::kLocalizations.end());
    const auto languages =
        PreferredLocalization::preferredLanguages([&](const char* name) -> const char* {
            return std::string(name) == "LC_ALL" ? nullptr : bytes.c_str();
        });
    const std::string best = PreferredLocalization::bestLocalization(languages, localizations);
    RVLocalizedStringManager::localizationForPreferred(best);
    RVLocalizedStringManager::localizationForPreferred(bytes);
    PreferredLocalization::languageTag(bytes);
    return 0;
}
