#include "common/RVCSVParser.h"

#include "common/AtomicFile.h"
#include "common/MLPaths.h"

#include <string_view>

namespace moorline {

namespace {

// Far above any real string table; a larger file is not a string table.
constexpr size_t kMaximumTableBytes = 4u * 1024 * 1024;

std::vector<std::string> splitAtEveryComma(std::string_view record) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t comma; (comma = record.find(',', start)) != std::string_view::npos;
         start = comma + 1)
        fields.emplace_back(record.substr(start, comma - start));
    fields.emplace_back(record.substr(start));
    return fields;
}

// Takes fields off the front until nothing is left. A trailing empty field is not produced,
// and text between a closing quote and the next comma is a field of its own.
std::vector<std::string> splitQuoted(std::string_view rest) {
    std::vector<std::string> fields;
    while (!rest.empty()) {
        if (rest.front() == '"') {
            rest.remove_prefix(1);
            const size_t close = rest.find('"');
            fields.emplace_back(rest.substr(0, close));
            rest = close == std::string_view::npos ? std::string_view() : rest.substr(close + 1);
        } else {
            const size_t comma = rest.find(',');
            fields.emplace_back(rest.substr(0, comma));
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma);
        }
        if (!rest.empty() && rest.front() == ',')
            rest.remove_prefix(1);
    }
    return fields;
}

} // namespace

std::vector<std::string> RVCSVParser::fieldsOfRecord(const std::string& record) {
    if (record.find('"') == std::string::npos)
        return splitAtEveryComma(record);
    return splitQuoted(record);
}

LocalizedStringTable RVCSVParser::parseCSVText(const std::string& text) {
    std::string_view rest(text);
    // Spreadsheet programs save UTF-8 with a byte-order mark; it is not part of the first key.
    if (rest.substr(0, 3) == "\xEF\xBB\xBF")
        rest.remove_prefix(3);
    LocalizedStringTable table;
    while (!rest.empty()) {
        const size_t end = rest.find("\r\n");
        const std::string record(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 2);
        if (record.empty())
            continue;
        auto fields = fieldsOfRecord(record);
        std::string key = std::move(fields.front());
        fields.erase(fields.begin());
        table[std::move(key)] = std::move(fields);
    }
    return table;
}

LocalizedStringTable RVCSVParser::parseCSVFile(const std::string& path) {
    std::string bytes;
    if (!readWholeFile(path, bytes, nullptr, kMaximumTableBytes))
        return {};
    return parseCSVText(bytes);
}

LocalizedStringTable RVCSVParser::parseCSV() {
    const std::string resources = MLPaths::sharedInstance().resourceDirectory();
    if (resources.empty())
        return {};
    return parseCSVFile(resources + "/" + kResourceName);
}

} // namespace moorline
