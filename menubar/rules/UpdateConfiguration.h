#pragma once

#include "menubar/rules/UpdateServerAddress.h"

#include <optional>
#include <string>

namespace moorline {

class MLPaths;

// The tray program's update settings from "/etc/moorline/update.conf" (under the install
// root): "UpdateServer=https://HOST[:PORT]" names the server (the build's default without
// one), "RequireSignature=no" accepts files without a trusted signature (for a test server).
// Blank lines, lines starting with "#" and other keys are ignored; the last line of a key
// counts. A line that is refused makes the whole file refused: then no server is asked at all
// rather than another one than the administrator meant.
struct UpdateConfiguration {
    static constexpr const char* kFile = "/etc/moorline/update.conf";

    UpdateServerAddress address{defaultOrigin()};
    bool requireSignature = true;
    // "FILE: line N: ..." when a line was refused.
    std::optional<std::string> problem;

    // "https://" and the build's default host.
    static std::string defaultOrigin();
    // The settings of a file's text; a refused line gives problem "line N: ...".
    static UpdateConfiguration parse(const std::string& text);
    // The settings of the file; defaults when there is none.
    static UpdateConfiguration read(const MLPaths& paths);
};

} // namespace moorline
