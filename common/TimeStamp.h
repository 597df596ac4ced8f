#pragma once

#include <chrono>
#include <string>

namespace moorline {

// "yyyy/MM/dd-HH:mm:ss.SSS" in the system's time zone: the time stamp of event records.
std::string formatTimeStamp(std::chrono::system_clock::time_point when);
inline std::string currentTimeStamp() {
    return formatTimeStamp(std::chrono::system_clock::now());
}

} // namespace moorline
