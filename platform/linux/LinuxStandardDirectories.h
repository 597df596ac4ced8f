#pragma once

#include "platform/StandardDirectories.h"

#include <string>

namespace moorline {

// The Filesystem Hierarchy Standard layout of the suite under an install root: programs under
// the install prefix the build was configured with, data in /var/lib/moorline, the monitor's
// unit where systemd reads units of that prefix, the tray program's autostart entry in
// /etc/xdg/autostart, and the running user's data directory. Everything is placed under the
// root, the user's data directory too, so a test or simulator root holds every file the suite
// touches; with the root "/" these are the real paths.
class LinuxStandardDirectories : public StandardDirectories {
public:
    // userDataHome: the absolute per-user data base ($XDG_DATA_HOME or ~/.local/share).
    // prefix: the install prefix ("/usr", "/usr/local").
    LinuxStandardDirectories(std::string root, std::string userDataHome,
                             std::string prefix = defaultPrefix());

    // Root from MOORLINE_ROOT ("/" when unset or empty); the user's data base from an absolute
    // XDG_DATA_HOME, else HOME (or the password database) + "/.local/share".
    static LinuxStandardDirectories fromEnvironment();

    // The install prefix the build was configured with.
    static std::string defaultPrefix();

    const std::string& root() const { return root_; }

    std::string programDirectory() const override;
    std::string helperProgramDirectory() const override;
    std::string systemUnitDirectory() const override;
    std::string autostartDirectory() const override;
    std::string dataDirectory() const override;
    std::string userDataDirectory() const override;
    std::string resourceDirectory() const override;
    std::string resolve(const std::string& absolutePath) const override;

private:
    std::string root_; // absolute, without a trailing slash; empty for "/"
    std::string userDataHome_;
    std::string prefix_;
};

} // namespace moorline
