#include "uninstaller/MLUninstallManager.h"

#include "common/MLPaths.h"
#include "common/RVAppleScriptHelper.h"
#include "common/RVLog.h"
#include "platform/RunningApplications.h"

namespace moorline {

ScriptRunner::Result MLUninstallManager::performUninstall(const MLPaths& paths,
                                                          ScriptRunner& runner) {
    // The path is quoted so that it runs as one program whatever it contains (an install root
    // or prefix with a space); the runner hands one program alone to pkexec as such.
    const std::string command = RVAppleScriptHelper::shellQuote(paths.uninstallScriptExcutable());
    return runner.run(RVAppleScriptHelper::scriptSource(command, true));
}

void MLUninstallManager::quitMainApp(std::string* /*error*/,
                                     const std::vector<RunningApplications*>& applications) {
    for (RunningApplications* running : applications) {
        if (!running)
            continue;
        for (const char* identifier : kBundleIdentifiers) {
            if (running->processIdentifiers(identifier).empty())
                continue;
            if (running->requestQuit(identifier))
                RVLogDebug("Asked %s to quit", identifier);
        }
    }
}

} // namespace moorline
