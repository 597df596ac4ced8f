#pragma once

#include <string>

namespace moorline {

// The service manager that started the suite's background programs. unload stops the job
// described by the given launch property list for now; it starts again at the next boot
// (daemon) or login (agent). When the job is the calling process, the service manager ends it.
// Failures are not reported: callers judge by what happens afterwards.
class ServiceManager {
public:
    virtual ~ServiceManager() = default;
    virtual void unload(const std::string& plistPath) = 0;
};

} // namespace moorline
