#pragma once

#include <map>
#include <string>
#include <vector>

namespace moorline {

// The localized string table: each key with its texts, one per language column.
using LocalizedStringTable = std::map<std::string, std::vector<std::string>>;

// Reads the comma-separated string table. Records end at CR LF; a field may be enclosed in
// double quotes (a comma inside is text; a quote cannot be written inside a field); the first
// field is the key, a later record with the same key replaces an earlier one. Malformed
// records never stop the reading, they only give odd fields for their own key.
class RVCSVParser {
public:
    static constexpr const char* kResourceName = "Moorline Localized String.csv";

    // The table of the program's resources (MLPaths::resourceDirectory); empty when it is
    // missing or unreadable.
    static LocalizedStringTable parseCSV();
    static LocalizedStringTable parseCSVFile(const std::string& path);
    static LocalizedStringTable parseCSVText(const std::string& text);

    // The fields of one record (key first).
    static std::vector<std::string> fieldsOfRecord(const std::string& record);
};

} // namespace moorline
