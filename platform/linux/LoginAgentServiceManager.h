#pragma once

#include "platform/ServiceManager.h"

#include <functional>
#include <string>

namespace moorline {

// Unloading the job of a per-login agent that is the calling program (the tray application,
// started by its XDG autostart entry): the program ends for this login. Nothing is disabled;
// the autostart entry stays where it is, so the next login starts the program again.
class LoginAgentServiceManager : public ServiceManager {
public:
    // ownJob is this program's job file; endProgram ends this program.
    LoginAgentServiceManager(std::string ownJob, std::function<void()> endProgram)
        : ownJob_(std::move(ownJob)), endProgram_(std::move(endProgram)) {}

    void unload(const std::string& plistPath) override;

private:
    std::string ownJob_;
    std::function<void()> endProgram_;
};

} // namespace moorline
