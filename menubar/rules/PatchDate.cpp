#include "menubar/rules/PatchDate.h"

#include "common/AtomicFile.h"

#include <cctype>
#include <cstdio>
#include <ctime>

namespace moorline {

namespace {

// Reads count..maxCount digits at position; the value, or -1.
int digits(std::string_view text, size_t& position, size_t minCount, size_t maxCount) {
    int value = 0;
    size_t count = 0;
    while (position < text.size() && count < maxCount &&
           std::isdigit(static_cast<unsigned char>(text[position]))) {
        value = value * 10 + (text[position++] - '0');
        ++count;
    }
    return count >= minCount ? value : -1;
}

bool isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

} // namespace

std::optional<PatchDate::Time> PatchDate::parse(std::string_view text) {
    size_t position = 0;
    const int year = digits(text, position, 4, 4);
    if (year < 0 || position >= text.size() || text[position++] != '.')
        return std::nullopt;
    const int month = digits(text, position, 1, 2);
    if (month < 1 || month > 12 || position >= text.size() || text[position++] != '.')
        return std::nullopt;
    const int day = digits(text, position, 1, 2);
    if (position != text.size() || day < 1)
        return std::nullopt;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int monthDays = month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
    if (day > monthDays)
        return std::nullopt;

    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_isdst = -1; // whatever the zone says for that day
    const std::time_t seconds = std::mktime(&local);
    if (seconds == static_cast<std::time_t>(-1))
        return std::nullopt;
    // The clock counts in units too fine to reach every four-digit year (nanoseconds end in
    // 2262): a date it cannot hold is no date.
    using Seconds = std::chrono::seconds;
    const auto latest = std::chrono::duration_cast<Seconds>(Time::max().time_since_epoch());
    const auto earliest = std::chrono::duration_cast<Seconds>(Time::min().time_since_epoch());
    if (seconds < earliest.count() || seconds > latest.count())
        return std::nullopt;
    return std::chrono::system_clock::from_time_t(seconds);
}

std::optional<PatchDate::Time> PatchDate::ofInformationFile(const std::string& path) {
    std::string bytes;
    // The date is on the first line; an index is small, and a huge file is no database.
    if (!readWholeFile(path, bytes, nullptr, 1024 * 1024))
        return std::nullopt;
    std::string line = bytes.substr(0, bytes.find('\n'));
    std::erase(line, '\r');
    return parse(line);
}

std::string PatchDate::format(Time time) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm local{};
    ::localtime_r(&seconds, &local);
    char text[32];
    std::snprintf(text, sizeof text, "%04d.%02d.%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday);
    return text;
}

} // namespace moorline
