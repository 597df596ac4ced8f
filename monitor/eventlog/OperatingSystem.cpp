#include "monitor/eventlog/OperatingSystem.h"

#include "platform/SystemInfo.h"

#include <array>

namespace moorline {

std::string OperatingSystem::operatingSystemString(const SystemInfo& info) {
    return info.operatingSystemName().value_or("");
}

std::string OperatingSystem::operatingSystemString(long major, long minor, long patch) {
    std::string text = getOSPrefix(major, minor) + " " + std::to_string(major) + "." +
                       std::to_string(minor) + "." + std::to_string(patch);
    if (const auto codename = getOSCodename(major, minor))
        text += " " + *codename;
    return text;
}

std::string OperatingSystem::getOSPrefix(long major, long minor) {
    if (major < 10 || (major == 10 && minor < 8))
        return "Mac OS";
    if (major > 10 || (major == 10 && minor > 11))
        return "macOS";
    return "OS X";
}

std::optional<std::string> OperatingSystem::getOSCodename(long major, long minor) {
    static constexpr std::array<const char*, 15> kNames{
        "Kodiak",   "Puma",         "Jaguar", "Panther",       "Tiger",
        "Leopard",  "Snow Leopard", "Lion",   "Mountain Lion", "Mavericks",
        "Yosemite", "El Capitan",   "Sierra", "High Sierra",   "Mojave"};
    if (major != 10 || minor < 0 || minor >= static_cast<long>(kNames.size()))
        return std::nullopt;
    return kNames[static_cast<size_t>(minor)];
}

} // namespace moorline
