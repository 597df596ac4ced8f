// The shipped string table: every key the suite's programs use has a text in every language.
#include "common/AtomicFile.h"
#include "common/MLPaths.h"
#include "common/RVCSVParser.h"
#include "common/RVLocalizedStringManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace moorline {
namespace {

const std::string kSourceTable =
    std::string(MOORLINE_SOURCE_DIR) + "/resources/strings/" + RVCSVParser::kResourceName;

// The keys the interfaces show (tray application and uninstaller), including those that the
// code does not name yet: the update alerts and the about window's update line.
const std::set<std::string> kDocumentedKeys = {
    "ML002", "ML003", "ML005", "ML006", "ML007", "ML008", "ML026", "ML027", "ML028", "ML029",
    "ML031", "ML032", "ML033", "ML034", "ML035", "ML036", "ML037", "ML038", "ML040"};

// Every "MLnnn" literal in the programs' sources, so that a key added to the code without a
// text in the table is caught here.
std::set<std::string> keysInSources() {
    std::set<std::string> keys;
    const std::regex literal("\"(ML[0-9]{3})\"");
    for (const char* area : {"menubar", "uninstaller", "common"}) {
        const auto root = std::filesystem::path(MOORLINE_SOURCE_DIR) / area;
        if (!std::filesystem::exists(root))
            continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            const auto extension = entry.path().extension();
            if (extension != ".cpp" && extension != ".h")
                continue;
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            const std::string source = text.str();
            for (std::sregex_iterator it(source.begin(), source.end(), literal), end; it != end;
                 ++it)
                keys.insert((*it)[1]);
        }
    }
    return keys;
}

TEST(StringTable, HeaderNamesTheElevenLanguagesEnglishFirst) {
    const auto table = RVCSVParser::parseCSVFile(kSourceTable);
    ASSERT_TRUE(table.count("_id")) << kSourceTable;
    EXPECT_EQ(table.at("_id"),
              std::vector<std::string>(RVLocalizedStringManager::kLocalizations.begin(),
                                       RVLocalizedStringManager::kLocalizations.end()));
}

TEST(StringTable, EveryKeyHasATextInEveryLanguage) {
    const auto table = RVCSVParser::parseCSVFile(kSourceTable);
    std::set<std::string> keys = kDocumentedKeys;
    const auto used = keysInSources();
    keys.insert(used.begin(), used.end());
    EXPECT_TRUE(used.count("ML041") && used.count("ML042")) << "the settings-access alert";
    for (const auto& key : keys) {
        const auto record = table.find(key);
        ASSERT_NE(record, table.end()) << key << " has no record";
        ASSERT_EQ(record->second.size(), RVLocalizedStringManager::kLocalizations.size()) << key;
        for (size_t column = 0; column < record->second.size(); ++column)
            EXPECT_FALSE(record->second[column].empty())
                << key << " in " << RVLocalizedStringManager::kLocalizations[column];
    }
}

TEST(StringTable, EveryRecordIsWellFormed) {
    std::string bytes;
    ASSERT_TRUE(readWholeFile(kSourceTable, bytes));
    // Records end in CR LF, and no line feed stands alone.
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    for (size_t at = bytes.find('\n'); at != std::string::npos; at = bytes.find('\n', at + 1))
        ASSERT_EQ(bytes[at - 1], '\r') << "at byte " << at;
    // Every record parses into exactly the header's columns: a comma outside quotes would
    // shift the languages of its record.
    std::istringstream records(bytes);
    for (std::string record; std::getline(records, record);) {
        record.pop_back();
        const auto fields = RVCSVParser::fieldsOfRecord(record);
        EXPECT_EQ(fields.size(), RVLocalizedStringManager::kLocalizations.size() + 1) << record;
    }
    // Texts that name a version or the product keep the placeholder and the name, in every
    // language (the about window replaces one and breaks lines before the other).
    const auto table = RVCSVParser::parseCSVText(bytes);
    for (const auto& text : table.at("ML026")) {
        EXPECT_NE(text.find("xx.xx.xx"), std::string::npos) << text;
        EXPECT_NE(text.find("Moorline"), std::string::npos) << text;
        EXPECT_NE(text.find("Moorline"), 0u) << "no line break before the first word: " << text;
    }
}

TEST(StringTable, ShipsBesideThePrograms) {
    const std::string resources = MLPaths::sharedInstance().resourceDirectory();
    ASSERT_TRUE(std::filesystem::exists(resources + "/" + RVCSVParser::kResourceName))
        << "build/share/moorline holds the table";
    EXPECT_EQ(RVCSVParser::parseCSV(), RVCSVParser::parseCSVFile(kSourceTable));
    const RVLocalizedStringManager german(RVCSVParser::parseCSV(), "de");
    EXPECT_EQ(german.localizedStringAtKey("ML008"), "Moorline beenden");
    const RVLocalizedStringManager japanese(RVCSVParser::parseCSV(), "ja");
    EXPECT_EQ(japanese.localizedStringAtKey("ML037"), "はい");
}

} // namespace
} // namespace moorline
