#pragma once

#include "platform/ServiceManager.h"

#include <string>
#include <vector>

namespace moorline {

// Unloads a job by stopping its systemd unit, never disabling it, so that it starts again at the
// next boot (daemon) or login (agent): the unit is the job file's base name with ".service";
// jobs from an autostart directory belong to the user's service manager
// (--user), all others to the system's. systemctl runs directly, without a shell, and the
// caller waits for it.
class SystemdServiceManager : public ServiceManager {
public:
    explicit SystemdServiceManager(std::string systemctlPath = "/bin/systemctl")
        : systemctlPath_(std::move(systemctlPath)) {}

    void unload(const std::string& plistPath) override;

    // The systemctl arguments for a property list; empty when the path names no job.
    static std::vector<std::string> unloadArguments(const std::string& plistPath);

private:
    std::string systemctlPath_;
};

} // namespace moorline
