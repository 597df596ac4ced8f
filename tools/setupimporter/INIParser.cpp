#include "tools/setupimporter/INIParser.h"

#include <climits>
#include <cstring>

namespace moorline {

namespace {

// The C library's space class in the C locale, fixed here so that no locale can widen it.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

std::string INIUpperCase(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

bool INITextToBool(const std::string& text) {
    if (text.empty())
        return false;
    const char first = text.front();
    return first == 'T' || first == 't' || first == 'Y' || first == 'y' || isDigit(first);
}

std::int32_t INIParser::parse(const char* path) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path, "r"), &std::fclose);
    if (!file)
        return kINICannotOpen;
    return parse(file.get());
}

std::int32_t INIParser::parse(std::FILE* file) {
    if (!file)
        return kINICannotOpen;
    // fgets stores at most size - 1 characters, so this buffer takes kMaxRead per read.
    char buffer[kMaxRead + 1];
    while (std::fgets(buffer, sizeof buffer, file)) {
        char* line = trim(buffer);
        if (*line == '\0')
            continue;
        if (const std::int32_t result = parseLine(line); result != kINISuccess)
            return result;
    }
    return kINISuccess;
}

std::int32_t INIParser::parseLine(char* line) {
    if (line[0] == ';')
        return kINISuccess;
    if (line[0] == '[')
        return parseSection(line);
    return parseAssignment(line);
}

std::int32_t INIParser::parseSection(char* line) {
    char* end = std::strchr(line, ']');
    if (!end)
        return kINIUnterminatedSection;
    const char* begin = line[0] == '[' ? line + 1 : line;
    std::string name(begin, static_cast<size_t>(end - begin));
    auto section = std::make_unique<INISection>(name);
    csection_ = section.get();
    // A repeated header, in any case, starts the section afresh.
    sections_[INIUpperCase(std::move(name))] = std::move(section);
    return kINISuccess;
}

std::int32_t INIParser::parseAssignment(char* line) {
    if (!csection_)
        return kININoSection;
    char* separator = std::strchr(line, '=');
    if (!separator)
        separator = std::strchr(line, '\t');
    if (!separator)
        separator = std::strchr(line, ' ');
    if (!separator)
        return kININoSeparator;
    *separator = '\0';
    const std::string key = INIUpperCase(trim(line));
    csection_->insert(key, trim(separator + 1));
    return kINISuccess;
}

char* INIParser::ltrim(char* text) {
    if (static_cast<unsigned char>(text[0]) == 0xEF &&
        static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF)
        text += 3;
    while (isSpace(*text))
        ++text;
    return text;
}

void INIParser::rtrim(char* text) {
    size_t length = std::strlen(text);
    while (length > 0 && isSpace(text[length - 1]))
        text[--length] = '\0';
}

char* INIParser::trim(char* text) {
    rtrim(text);
    return ltrim(text);
}

const INISection* INIParser::getSection(const std::string& name) const {
    const auto found = sections_.find(INIUpperCase(name));
    return found == sections_.end() ? nullptr : found->second.get();
}

std::optional<std::string> INIParser::get(const std::string& key,
                                          const std::string& section) const {
    const INISection* found = getSection(section);
    if (!found)
        return std::nullopt;
    return found->retrieve(INIUpperCase(key));
}

bool INIParser::exists(const std::string& key, const std::string& section) const {
    return get(key, section).has_value();
}

bool INIParser::getBool(const std::string& key, const std::string& section) const {
    const auto value = get(key, section);
    return value && INITextToBool(*value);
}

std::int32_t INIParser::getInt(const std::string& key, const std::string& section) const {
    const auto value = get(key, section);
    if (!value)
        return 0;
    // The leading decimal number after any white space and one sign; out-of-range numbers stop
    // at the limits of the type.
    const char* p = value->c_str();
    while (isSpace(*p))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    long long magnitude = 0;
    for (; isDigit(*p); ++p) {
        magnitude = magnitude * 10 + (*p - '0');
        if (magnitude > static_cast<long long>(INT_MAX) + 1)
            magnitude = static_cast<long long>(INT_MAX) + 1;
    }
    const long long number = negative ? -magnitude : magnitude;
    if (number > INT_MAX)
        return INT_MAX;
    return static_cast<std::int32_t>(number);
}

} // namespace moorline
