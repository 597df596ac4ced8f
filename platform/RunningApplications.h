#pragma once

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace moorline {

// The applications running in the desktop session (or the system's services), each known by
// its bundle identifier. A program registers itself under its identifier so that others can
// find it and ask it to quit.
class RunningApplications {
public:
    virtual ~RunningApplications() = default;

    // The process identifiers of the running applications with the bundle identifier.
    virtual std::vector<pid_t> processIdentifiers(const std::string& bundleIdentifier) = 0;

    // Registers this process under the bundle identifier; onQuitRequest runs when another
    // program asks it to quit. False (with the reason) when the identifier is taken.
    virtual bool registerApplication(const std::string& bundleIdentifier,
                                     std::function<void()> onQuitRequest,
                                     std::string* error = nullptr) = 0;

    // Asks the application with the bundle identifier to quit (a normal request, which it
    // answers in its own time). False when no application has the identifier or the request
    // could not be delivered.
    virtual bool requestQuit(const std::string& bundleIdentifier) = 0;
};

} // namespace moorline
