#pragma once

#include <optional>
#include <string>

namespace moorline {

// Who is logged in, as the text of the classic `who` listing: one line per session, the user
// name, spaces, the terminal name; the graphical login at the machine has the terminal
// "console". None when the listing cannot be produced.
class ConsoleUsers {
public:
    virtual ~ConsoleUsers() = default;
    virtual std::optional<std::string> who() = 0;
};

} // namespace moorline
