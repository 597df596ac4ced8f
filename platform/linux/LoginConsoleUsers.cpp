#include "platform/linux/LoginConsoleUsers.h"

#include <cstdlib>
#include <memory>
#include <pwd.h>
#include <string_view>
#include <systemd/sd-login.h>
#include <unistd.h>
#include <utmpx.h>

namespace moorline {
namespace {

struct FreeDeleter {
    void operator()(char* text) const { std::free(text); }
};
using CString = std::unique_ptr<char, FreeDeleter>;

std::optional<std::string> sessionText(int (*query)(const char*, char**), const char* session) {
    char* raw = nullptr;
    if (query(session, &raw) < 0 || raw == nullptr) {
        return std::nullopt;
    }
    CString owned(raw);
    return std::string(owned.get());
}

std::optional<std::string> userNameOf(uid_t uid) {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::string buffer(size > 0 ? static_cast<size_t>(size) : 16384, '\0');
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) {
        return std::nullopt;
    }
    return std::string(found->pw_name);
}

std::string padded(std::string_view text, size_t width) {
    std::string out(text);
    if (out.size() < width) {
        out.append(width - out.size(), ' ');
    }
    return out;
}

// Fixed-size utmp fields are not always terminated.
std::string fieldText(const char* field, size_t size) {
    size_t length = 0;
    while (length < size && field[length] != '\0') {
        ++length;
    }
    return std::string(field, length);
}

} // namespace

std::optional<std::string> LoginConsoleUsers::who() {
    std::vector<Session> sessions;
    if (auto console = consoleSession()) {
        sessions.push_back(std::move(*console));
    }
    for (auto& session : terminalSessions()) {
        sessions.push_back(std::move(session));
    }
    return format(sessions);
}

std::string LoginConsoleUsers::format(const std::vector<Session>& sessions) {
    std::string text;
    for (const auto& session : sessions) {
        std::string line = padded(session.user, 8) + " " + padded(session.terminal, 12);
        if (session.loginTime != 0) {
            std::tm local{};
            char stamp[32];
            if (::localtime_r(&session.loginTime, &local) != nullptr &&
                std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M", &local) > 0) {
                line += " ";
                line += stamp;
            }
        }
        // Trailing padding is meaningless and would only add empty fields.
        line.erase(line.find_last_not_of(' ') + 1);
        text += line + "\n";
    }
    return text;
}

std::optional<LoginConsoleUsers::Session> LoginConsoleUsers::consoleSession() {
    char* rawSession = nullptr;
    uid_t uid = 0;
    if (sd_seat_get_active("seat0", &rawSession, &uid) < 0 || rawSession == nullptr) {
        return std::nullopt;
    }
    CString session(rawSession);
    const auto type = sessionText(sd_session_get_type, session.get());
    if (!type || (*type != "x11" && *type != "wayland" && *type != "mir")) {
        return std::nullopt;
    }
    const auto sessionClass = sessionText(sd_session_get_class, session.get());
    if (!sessionClass || *sessionClass != "user") {
        return std::nullopt;
    }
    auto user = userNameOf(uid);
    if (!user || user->empty()) {
        return std::nullopt;
    }
    return Session{std::move(*user), "console", 0};
}

std::vector<LoginConsoleUsers::Session> LoginConsoleUsers::terminalSessions() {
    // The utmpx reading functions keep a process-wide cursor; only the main thread lists users.
    std::vector<Session> sessions;
    ::setutxent();
    while (const utmpx* entry = ::getutxent()) {
        if (entry->ut_type != USER_PROCESS) {
            continue;
        }
        Session session{fieldText(entry->ut_user, sizeof entry->ut_user),
                        fieldText(entry->ut_line, sizeof entry->ut_line),
                        static_cast<std::time_t>(entry->ut_tv.tv_sec)};
        // Only logind decides who is at the console.
        if (session.user.empty() || session.terminal.empty() || session.terminal == "console") {
            continue;
        }
        sessions.push_back(std::move(session));
    }
    ::endutxent();
    return sessions;
}

} // namespace moorline
