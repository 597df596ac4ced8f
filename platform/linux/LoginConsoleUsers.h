#pragma once

#include "platform/ConsoleUsers.h"

#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace moorline {

// The `who` listing from Linux facts. The user of the active graphical session on seat0
// (logind) is listed first with the terminal "console"; the terminal logins recorded in utmp
// follow under their own terminal names. A login screen (greeter session) is nobody's console.
class LoginConsoleUsers : public ConsoleUsers {
public:
    struct Session {
        std::string user;
        std::string terminal;
        std::time_t loginTime = 0; // 0: unknown

        bool operator==(const Session&) const = default;
    };

    std::optional<std::string> who() override;

    // One line per session: the name padded to 8 columns, a space, the terminal padded to 12
    // columns, a space and the login time ("YYYY-MM-DD HH:MM", local time) when known.
    static std::string format(const std::vector<Session>& sessions);

private:
    static std::optional<Session> consoleSession();
    static std::vector<Session> terminalSessions();
};

} // namespace moorline
