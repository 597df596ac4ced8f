#include "menubar/rules/UpdateConfiguration.h"

#include "common/AtomicFile.h"
#include "common/MLPaths.h"

#include <cctype>
#include <filesystem>

#ifndef MOORLINE_UPDATE_HOST
#error "MOORLINE_UPDATE_HOST names the build's default update server"
#endif

namespace moorline {

namespace {

constexpr const char* kServerKey = "UpdateServer";
constexpr const char* kSignatureKey = "RequireSignature";

std::string trimmed(const std::string& text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return text.substr(begin, end - begin);
}

// "https://HOST[:PORT]" with a host name, an IPv4 address or a bracketed IPv6 address, and a
// port from 1 to 65535. A trailing "/" is dropped. Nothing else: no user, path or query.
bool isOrigin(std::string& value) {
    constexpr std::string_view scheme = "https://";
    if (value.size() > scheme.size() && value.back() == '/')
        value.pop_back();
    if (value.compare(0, scheme.size(), scheme) != 0)
        return false;
    std::string_view rest(value);
    rest.remove_prefix(scheme.size());
    std::string_view host = rest;
    std::string_view port;
    if (!rest.empty() && rest.front() == '[') {
        const size_t close = rest.find(']');
        if (close == std::string_view::npos)
            return false;
        for (char c : rest.substr(1, close - 1))
            if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.')
                return false;
        host = rest.substr(0, close + 1);
        port = rest.substr(close + 1);
        if (!port.empty() && port.front() != ':')
            return false;
    } else {
        const size_t colon = rest.find(':');
        host = rest.substr(0, colon);
        if (colon != std::string_view::npos)
            port = rest.substr(colon);
        for (char c : host)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-')
                return false;
    }
    if (host.empty() || host == "[]")
        return false;
    if (!port.empty()) {
        port.remove_prefix(1); // ':'
        if (port.empty() || port.size() > 5)
            return false;
        unsigned number = 0;
        for (char c : port) {
            if (!std::isdigit(static_cast<unsigned char>(c)))
                return false;
            number = number * 10 + unsigned(c - '0');
        }
        if (number < 1 || number > 65535)
            return false;
    }
    return true;
}

} // namespace

std::string UpdateConfiguration::defaultOrigin() {
    return std::string("https://") + MOORLINE_UPDATE_HOST;
}

UpdateConfiguration UpdateConfiguration::parse(const std::string& text) {
    UpdateConfiguration configuration;
    std::string server;
    size_t start = 0;
    int lineNumber = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = trimmed(text.substr(start, end - start));
        start = end + 1;
        ++lineNumber;
        if (line.empty() || line.front() == '#')
            continue;
        const size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string key = trimmed(line.substr(0, equals));
        std::string value = trimmed(line.substr(equals + 1));
        const auto refuse = [&](const std::string& why) {
            UpdateConfiguration refused;
            refused.problem = "line " + std::to_string(lineNumber) + ": " + why;
            return refused;
        };
        if (key == kServerKey) {
            if (!isOrigin(value))
                return refuse("UpdateServer must be https://HOST[:PORT]");
            server = value;
        } else if (key == kSignatureKey) {
            if (value != "yes" && value != "no")
                return refuse("RequireSignature must be yes or no");
            configuration.requireSignature = value == "yes";
        }
    }
    if (!server.empty())
        configuration.address = UpdateServerAddress(server);
    return configuration;
}

UpdateConfiguration UpdateConfiguration::read(const MLPaths& paths) {
    const std::string file = paths.resolve(kFile);
    std::error_code missing;
    if (!std::filesystem::exists(file, missing))
        return {};
    std::string text;
    std::string error;
    if (!readWholeFile(file, text, &error, 64 * 1024)) {
        UpdateConfiguration unreadable;
        unreadable.problem = error;
        return unreadable;
    }
    UpdateConfiguration configuration = parse(text);
    if (configuration.problem)
        configuration.problem = file + ": " + *configuration.problem;
    return configuration;
}

} // namespace moorline
