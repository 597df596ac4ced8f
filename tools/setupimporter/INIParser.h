#pragma once

#include "tools/setupimporter/INISection.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace moorline {

// A small INI reader. Sections and keys are found without regard to ASCII letter case; a line
// starting with ";" is a comment; a key line is split at its first "=", else its first tab,
// else its first space. Parsing stops at the first bad line.
class INIParser {
public:
    enum Result : std::int32_t {
        kINISuccess = 0,
        kININoSeparator = 1,
        kINICannotOpen = 2,
        kINIUnterminatedSection = 3,
        kININoSection = 4,
    };

    // Longest piece of a line handled at once; a longer line is read as several lines.
    static constexpr int kMaxRead = 4094;

    INIParser() = default;

    std::int32_t parse(const char* path);
    // Same, over a stream the caller opened and keeps owning.
    std::int32_t parse(std::FILE* file);

    // Each takes one trimmed line and may change it in place.
    std::int32_t parseLine(char* line);
    std::int32_t parseSection(char* line);
    std::int32_t parseAssignment(char* line);

    // Skips a leading UTF-8 byte-order mark, then leading white space.
    static char* ltrim(char* text);
    // Cuts trailing white space in place.
    static void rtrim(char* text);
    static char* trim(char* text);

    const INISection* getSection(const std::string& name) const;
    std::optional<std::string> get(const std::string& key, const std::string& section) const;
    bool exists(const std::string& key, const std::string& section) const;
    bool getBool(const std::string& key, const std::string& section) const;
    std::int32_t getInt(const std::string& key, const std::string& section) const;

    const std::map<std::string, std::unique_ptr<INISection>>& sections() const { return sections_; }
    const INISection* csection() const { return csection_; }

private:
    std::map<std::string, std::unique_ptr<INISection>> sections_; // by upper-cased name
    INISection* csection_ = nullptr;                              // owned by sections_
};

// ASCII upper case, the case-folding of section names and keys.
std::string INIUpperCase(std::string text);

// The truth of a value text: true when it starts with T, t, Y, y or any decimal digit.
bool INITextToBool(const std::string& text);

} // namespace moorline
