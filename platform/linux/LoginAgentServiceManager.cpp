#include "platform/linux/LoginAgentServiceManager.h"

#include "common/RVLog.h"

namespace moorline {

void LoginAgentServiceManager::unload(const std::string& plistPath) {
    if (plistPath != ownJob_) {
        // Another program's agent cannot be stopped from here; its own instance ends itself.
        RVLogTagWarn(kRVLogTagMonitor, "Not this program's job, left alone: %s", plistPath.c_str());
        return;
    }
    if (endProgram_)
        endProgram_();
}

} // namespace moorline
