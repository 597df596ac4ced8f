#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace moorline {

// The date of a dock-model database, written "yyyy.MM.dd" (Gregorian calendar) and meaning
// midnight at its start in the system's time zone.
class PatchDate {
public:
    using Time = std::chrono::system_clock::time_point;

    // The whole text must be the date: four-digit year, one- or two-digit month and day, a
    // day that exists in that month. Anything else gives no date.
    static std::optional<Time> parse(std::string_view text);
    // The date of the installed database: the first line of its information file, without
    // "\r". No date when the file is missing or its first line does not parse.
    static std::optional<Time> ofInformationFile(const std::string& path);
    // "yyyy.MM.dd" of a time, in the system's time zone.
    static std::string format(Time time);
};

} // namespace moorline
