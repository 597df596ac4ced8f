#include "menubar/rules/VersionFile.h"

#include <vector>

namespace moorline {

namespace {

std::vector<std::string> split(std::string_view text, char separator) {
    std::vector<std::string> parts(1);
    for (char c : text) {
        if (c == separator)
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

// A URL field without its spaces and double quotes; an empty one is no URL.
std::optional<std::string> url(const std::vector<std::string>& fields) {
    if (fields.size() < 2)
        return std::nullopt;
    std::string cleaned = fields[1];
    std::erase_if(cleaned, [](char c) { return c == ' ' || c == '"'; });
    if (cleaned.empty())
        return std::nullopt;
    return cleaned;
}

} // namespace

VersionFile VersionFile::parse(std::string_view text) {
    std::vector<std::string> significant;
    for (std::string line : split(text, '\n')) {
        std::erase_if(line, [](char c) { return c == '\r' || c == ' '; });
        if (line.size() > 4)
            significant.push_back(std::move(line));
        if (significant.size() == 2)
            break;
    }

    VersionFile file;
    if (!significant.empty()) {
        const auto fields = split(significant[0], ';');
        file.appVersion = fields[0];
        file.appURL = url(fields);
    }
    if (significant.size() >= 2) {
        const auto fields = split(significant[1], ';');
        file.patchDate = PatchDate::parse(fields[0]);
        file.patchURL = url(fields);
    }
    return file;
}

} // namespace moorline
