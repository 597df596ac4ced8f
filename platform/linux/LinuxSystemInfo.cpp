#include "platform/linux/LinuxSystemInfo.h"

#include <fstream>
#include <iterator>
#include <limits.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace moorline {

namespace {

// These files are a few hundred bytes; anything far larger is not one of them.
constexpr std::streamsize kMaxFileBytes = 64 * 1024;

std::string_view trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::string unquote(std::string_view raw) {
    raw = trim(raw);
    std::string value;
    if (!raw.empty() && raw.front() == '\'') {
        const auto end = raw.find('\'', 1);
        return std::string(raw.substr(1, end == std::string_view::npos ? raw.size() - 1 : end - 1));
    }
    if (!raw.empty() && raw.front() == '"') {
        for (size_t i = 1; i < raw.size() && raw[i] != '"'; ++i) {
            if (raw[i] == '\\' && i + 1 < raw.size())
                ++i;
            value.push_back(raw[i]);
        }
        return value;
    }
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\\' && i + 1 < raw.size())
            ++i;
        value.push_back(raw[i]);
    }
    return value;
}

} // namespace

std::optional<std::string> LinuxSystemInfo::valueForKey(std::string_view text,
                                                        std::string_view key) {
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = trim(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (line.empty() || line.front() == '#')
            continue;
        const auto equals = line.find('=');
        if (equals == std::string_view::npos || trim(line.substr(0, equals)) != key)
            continue;
        std::string value = unquote(line.substr(equals + 1));
        if (value.empty())
            return std::nullopt;
        return value;
    }
    return std::nullopt;
}

std::optional<std::string> LinuxSystemInfo::fileValue(const char* relativePath,
                                                      std::string_view key) const {
    std::string path = root_;
    if (path.empty() || path.back() != '/')
        path += '/';
    path += relativePath;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string text(static_cast<size_t>(kMaxFileBytes), '\0');
    in.read(text.data(), kMaxFileBytes);
    text.resize(static_cast<size_t>(in.gcount()));
    return valueForKey(text, key);
}

std::optional<std::string> LinuxSystemInfo::hostName() const {
    if (auto pretty = fileValue("etc/machine-info", "PRETTY_HOSTNAME"))
        return pretty;
    char name[HOST_NAME_MAX + 1] = {};
    if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0')
        return std::nullopt;
    return std::string(name);
}

std::optional<std::string> LinuxSystemInfo::operatingSystemName() const {
    for (const char* file : {"etc/os-release", "usr/lib/os-release"}) {
        if (auto pretty = fileValue(file, "PRETTY_NAME"))
            return pretty;
        if (auto name = fileValue(file, "NAME")) {
            if (auto version = fileValue(file, "VERSION_ID"))
                return *name + " " + *version;
            return name;
        }
    }
    utsname uts{};
    if (uname(&uts) != 0)
        return std::nullopt;
    return std::string(uts.sysname) + " " + uts.release;
}

} // namespace moorline
