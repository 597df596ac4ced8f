/*
 * Picks the two significant lines out of a version file's text, splits each at ";" and turns the
 * fields into a version, a date and URLs. parse takes what it finds without judging it. problem
 * runs parse on the same text and then applies the stricter checks, quoting the offending line in
 * its original form. A caller that needs a well-formed file therefore has to ask problem as well.
 */
#include "menubar/rules/VersionFile.h"

#include "common/Utf8Text.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace moorline {

namespace {

// Gives at least one part, even for empty text, so callers may read element 0 unchecked.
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

// A significant line: cleaned of "\r" and spaces for reading, and as it stood in the file (without
// its line end) for saying what is wrong with it.
struct SignificantLine {
    std::string text;
    // Points into the text given to significantLines, so that text must outlive the line.
    std::string_view original;
};

// The first two lines that are longer than four characters once "\r" and spaces are gone.
std::vector<SignificantLine> significantLines(std::string_view text) {
    std::vector<SignificantLine> significant;
    std::size_t start = 0;
    // The end position itself is still tried, which reads a last line without "\n"; after it,
    // start is size + 1 and the loop ends.
    while (start <= text.size() && significant.size() < 2) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string_view original = text.substr(start, end - start);
        std::string line(original);
        std::erase_if(line, [](char c) { return c == '\r' || c == ' '; });
        if (original.ends_with('\r'))
            original.remove_suffix(1);
        if (line.size() > 4)
            significant.push_back({std::move(line), original});
        start = end + 1;
    }
    return significant;
}

// A dot must follow a digit and the text must end with one: "1.10" passes, while "", ".1", "1..2"
// and "1." do not.
bool isVersion(const std::string& text) {
    bool digit = false;
    for (char c : text) {
        if (std::isdigit(static_cast<unsigned char>(c)))
            digit = true;
        else if (c != '.' || !digit)
            return false;
        else
            digit = false;
    }
    return digit;
}

bool isPrintableAscii(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c > 0x20 && c < 0x7F; });
}

} // namespace

std::optional<std::string> VersionFile::problem(std::string_view text) {
    const auto significant = significantLines(text);
    const auto unreadable = [](std::string_view line) {
        return "The version file cannot be read: \"" + Utf8Text::shown(line, kShownCharacters) +
               "\"";
    };
    if (significant.empty())
        return text.find_first_not_of(" \r\n") == std::string_view::npos
                   ? "The version file is empty."
                   : unreadable(text);
    // parse sets appVersion whenever there is a significant line, so dereferencing it below is
    // valid.
    const VersionFile file = parse(text);
    if (!isVersion(*file.appVersion) || (file.appURL && !isPrintableAscii(*file.appURL)))
        return unreadable(significant[0].original);
    // A missing second line is fine, but one that is there must carry a readable date.
    if (significant.size() >= 2 &&
        (!file.patchDate || (file.patchURL && !isPrintableAscii(*file.patchURL))))
        return unreadable(significant[1].original);
    return std::nullopt;
}

VersionFile VersionFile::parse(std::string_view text) {
    const auto significant = significantLines(text);

    VersionFile file;
    if (!significant.empty()) {
        const auto fields = split(significant[0].text, ';');
        file.appVersion = fields[0];
        file.appURL = url(fields);
    }
    if (significant.size() >= 2) {
        const auto fields = split(significant[1].text, ';');
        file.patchDate = PatchDate::parse(fields[0]);
        file.patchURL = url(fields);
    }
    return file;
}

} // namespace moorline
