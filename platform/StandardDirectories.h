#pragma once

#include <string>

namespace moorline {

// Where the suite lives on this system: the one answer to every absolute path of the suite.
// Every answer is absolute and already placed under the install root.
class StandardDirectories {
public:
    virtual ~StandardDirectories() = default;
    virtual std::string programDirectory() const = 0;       // PREFIX/bin
    virtual std::string helperProgramDirectory() const = 0; // PREFIX/libexec/moorline
    virtual std::string systemUnitDirectory() const = 0;    // where systemd reads PREFIX's units
    virtual std::string autostartDirectory() const = 0;     // /etc/xdg/autostart
    virtual std::string dataDirectory() const = 0;          // /var/lib/moorline
    virtual std::string userDataDirectory() const = 0;      // $XDG_DATA_HOME, ~/.local/share
    // Read-only resources shipped with the programs (string table, artwork, sample models, the
    // vendor list); empty when they cannot be found.
    virtual std::string resourceDirectory() const = 0;
    // Resolves any other absolute path of the suite (e.g. "/tmp/setup.ini") under the same root.
    virtual std::string resolve(const std::string& absolutePath) const = 0;
};

} // namespace moorline
