// The string table reader, the lookup rules with their fallbacks, and the choice of language
// from the user's locale settings.
#include "common/PreferredLocalization.h"
#include "common/RVCSVParser.h"
#include "common/RVLocalizedStringManager.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace moorline {
namespace {

using Fields = std::vector<std::string>;

TEST(RVCSVParser, RecordsAndFields) {
    struct Case {
        const char* name;
        std::string text;
        LocalizedStringTable table;
    } cases[] = {
        {"plain fields, CR LF records",
         "_id,en,fr\r\nML029,Update,Mettre à jour\r\n",
         {{"_id", {"en", "fr"}}, {"ML029", {"Update", "Mettre à jour"}}}},
        {"last record without CR LF", "ML001,a,b", {{"ML001", {"a", "b"}}}},
        {"empty records ignored", "\r\n\r\nML001,a\r\n\r\n", {{"ML001", {"a"}}}},
        {"empty and trailing fields count without quotes", "ML001,,b,", {{"ML001", {"", "b", ""}}}},
        {"a key alone has no texts", "ML001", {{"ML001", {}}}},
        {"quoted comma is text", "ML001,\"a, b\",c", {{"ML001", {"a, b", "c"}}}},
        {"quoted fields side by side", "ML001,\"a,1\",\"b,2\"", {{"ML001", {"a,1", "b,2"}}}},
        {"no trailing empty field in quote mode", "ML001,\"a\",", {{"ML001", {"a"}}}},
        {"empty field inside quote mode", "ML001,,\"a\"", {{"ML001", {"", "a"}}}},
        {"text after a closing quote is its own field",
         "ML001,\"a\"b,c",
         {{"ML001", {"a", "b", "c"}}}},
        {"unclosed quote takes the rest", "ML001,\"a,b", {{"ML001", {"a,b"}}}},
        {"quoted key", "\"ML,1\",x", {{"ML,1", {"x"}}}},
        {"later record replaces earlier", "ML001,a\r\nML001,b", {{"ML001", {"b"}}}},
        {"LF alone does not end a record", "_id,en\nML001,a\n", {{"_id", {"en\nML001", "a\n"}}}},
        {"byte-order mark is not part of the key", "\xEF\xBB\xBF_id,en", {{"_id", {"en"}}}},
        {"nothing", "", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RVCSVParser::parseCSVText(c.text), c.table) << c.name;
}

TEST(RVCSVParser, MissingFileGivesEmptyTable) {
    EXPECT_TRUE(RVCSVParser::parseCSVFile("/nonexistent/Moorline Localized String.csv").empty());
}

const std::string kTable = "_id,en,fr\r\n"
                           "ML029,Update,Mettre à jour\r\n"
                           "ML030,,Vide en anglais\r\n"
                           "ML031,Only English\r\n"
                           "ML032,\r\n"
                           "ML033\r\n";

TEST(RVLocalizedStringManager, LookupsWithTheirFallbacks) {
    struct Case {
        const char* localization;
        const char* key;
        const char* text;
    } cases[] = {
        {"fr", "ML029", "Mettre à jour"},
        {"en", "ML029", "Update"},
        {"ja", "ML029", "Update"},       // no ja column: the first column
        {"fr", "ML031", "Only English"}, // a shorter record: the first text
        {"en", "ML030", "ML030"},        // selected text and first text empty: the key
        {"fr", "ML030", "Vide en anglais"},
        {"fr", "ML032", "ML032"},
        {"fr", "ML033", "ML033"}, // a record without texts
        {"fr", "ML099", "ML099"}, // no record
        {"fr", "", ""},
    };
    for (const auto& c : cases) {
        const RVLocalizedStringManager manager(RVCSVParser::parseCSVText(kTable), c.localization);
        EXPECT_EQ(manager.localizedStringAtKey(c.key), c.text) << c.localization << " " << c.key;
    }
}

TEST(RVLocalizedStringManager, LocalizationIndex) {
    EXPECT_EQ(RVLocalizedStringManager(RVCSVParser::parseCSVText(kTable), "fr").localizationIndex(),
              1);
    EXPECT_EQ(RVLocalizedStringManager(RVCSVParser::parseCSVText(kTable), "ko").localizationIndex(),
              RVLocalizedStringManager::kNotFound);
    const RVLocalizedStringManager headerless(RVCSVParser::parseCSVText("ML029,Update,Maj"), "fr");
    EXPECT_EQ(headerless.localizationIndex(), RVLocalizedStringManager::kNotFound);
    EXPECT_EQ(headerless.localizedStringAtKey("ML029"), "Update");
    EXPECT_EQ(RVLocalizedStringManager::kNotFound, 9223372036854775807LL);
}

TEST(RVLocalizedStringManager, LinesEndingInLFAloneAreOneRecord) {
    const RVLocalizedStringManager manager(
        RVCSVParser::parseCSVText("_id,en,fr\nML029,Update,Mettre à jour\nML007,About,À propos\n"),
        "fr");
    EXPECT_EQ(manager.localizedStringAtKey("ML029"), "ML029");
    EXPECT_EQ(manager.localizedStringAtKey("ML007"), "ML007");
}

TEST(RVLocalizedStringManager, SelectionRules) {
    const std::map<std::string, std::string> cases = {
        {"en", "en"},
        {"en-GB", "en"},
        {"fr", "fr"},
        {"fr-CA", "fr"},
        {"de-AT", "de"},
        {"it", "it"},
        {"pt-BR", "pt-PT"},
        {"pt-PT", "pt-PT"},
        {"es-419", "es"},
        {"nl-BE", "nl"},
        {"zh-Hans", "zh-Hans"},
        {"zh-Hans-CN", "zh-Hans"},
        {"zh-Hant-TW", "zh-Hant"},
        {"zh-HK", "en"},
        {"zh", "en"},
        {"ja-JP", "ja"},
        {"ko", "ko"},
        {"sv", "en"},
        {"", "en"},
        {"french", "en"},
    };
    for (const auto& [localization, selected] : cases)
        EXPECT_EQ(RVLocalizedStringManager::localizationForPreferred(localization), selected)
            << localization;
}

// The eleven codes, as the applications declare them.
std::vector<std::string> localizations() {
    return {RVLocalizedStringManager::kLocalizations.begin(),
            RVLocalizedStringManager::kLocalizations.end()};
}

TEST(PreferredLocalization, LanguageFromLocaleSettings) {
    struct Case {
        std::map<std::string, std::string> environment;
        const char* selected;
    } cases[] = {
        {{}, "en"},
        {{{"LANG", "fr_FR.UTF-8"}}, "fr"},
        {{{"LANG", "de_DE@euro"}}, "de"},
        {{{"LANG", "pt_BR.UTF-8"}}, "pt-PT"},
        {{{"LANG", "pt_PT.UTF-8"}}, "pt-PT"},
        {{{"LANG", "en_GB.UTF-8"}}, "en"},
        {{{"LANG", "zh_CN.UTF-8"}}, "zh-Hans"},
        {{{"LANG", "zh_SG.UTF-8"}}, "zh-Hans"},
        {{{"LANG", "zh_TW.UTF-8"}}, "zh-Hant"},
        {{{"LANG", "zh_HK.UTF-8"}}, "zh-Hant"},
        {{{"LANG", "ja_JP.UTF-8"}}, "ja"},
        {{{"LANG", "ko_KR.UTF-8"}}, "ko"},
        {{{"LANG", "nb_NO.UTF-8"}}, "en"}, // not offered: the fallback language
        {{{"LANG", "C.UTF-8"}}, "en"},
        // LC_ALL before LC_MESSAGES before LANG.
        {{{"LC_ALL", "it_IT.UTF-8"}, {"LC_MESSAGES", "es_ES.UTF-8"}, {"LANG", "de_DE.UTF-8"}},
         "it"},
        {{{"LC_MESSAGES", "es_ES.UTF-8"}, {"LANG", "de_DE.UTF-8"}}, "es"},
        {{{"LC_ALL", ""}, {"LANG", "nl_NL.UTF-8"}}, "nl"},
        // LANGUAGE lists the languages in order, the first one offered wins.
        {{{"LANGUAGE", "eo:ja:fr"}, {"LANG", "de_DE.UTF-8"}}, "ja"},
        {{{"LANGUAGE", "zh_TW:zh_CN"}, {"LANG", "zh_CN.UTF-8"}}, "zh-Hant"},
        {{{"LANGUAGE", "pt-BR"}, {"LANG", "en_US.UTF-8"}}, "pt-PT"},
        {{{"LANGUAGE", "::ko::"}, {"LANG", "en_US.UTF-8"}}, "ko"},
        // ... but only outside the C locale, as the C library does.
        {{{"LANGUAGE", "fr"}, {"LANG", "C"}}, "en"},
        {{{"LANGUAGE", "fr"}, {"LC_ALL", "POSIX"}, {"LANG", "de_DE.UTF-8"}}, "en"},
        {{{"LANGUAGE", "fr"}}, "en"},
        {{{"LANGUAGE", ""}, {"LANG", "fr_FR.UTF-8"}}, "fr"},
    };
    for (const auto& c : cases) {
        const auto languages =
            PreferredLocalization::preferredLanguages([&](const char* name) -> const char* {
                const auto found = c.environment.find(name);
                return found == c.environment.end() ? nullptr : found->second.c_str();
            });
        const std::string best =
            PreferredLocalization::bestLocalization(languages, localizations());
        std::string settings;
        for (const auto& [name, value] : c.environment)
            settings += name + "=" + value + " ";
        EXPECT_EQ(RVLocalizedStringManager::localizationForPreferred(best), c.selected) << settings;
    }
}

TEST(PreferredLocalization, LanguageTags) {
    const std::map<std::string, std::string> cases = {
        {"de_DE.UTF-8", "de-DE"},
        {"de_DE@euro", "de-DE"},
        {"sr_RS@latin", "sr-RS"},
        {"zh_TW.UTF-8", "zh-Hant-TW"},
        {"zh_CN", "zh-Hans-CN"},
        {"zh", "zh-Hans"},
        {"zh-Hant", "zh-Hant"},
        {"zh-hant-hk", "zh-Hant-HK"},
        {"pt-BR", "pt-BR"},
        {"C", ""},
        {"POSIX", ""},
        {"C.UTF-8", ""},
        {"", ""},
    };
    for (const auto& [language, tag] : cases)
        EXPECT_EQ(PreferredLocalization::languageTag(language), tag) << language;
}

} // namespace
} // namespace moorline
