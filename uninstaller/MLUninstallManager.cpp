#include "uninstaller/MLUninstallManager.h"

#include "common/MLPaths.h"
#include "common/RVAppleScriptHelper.h"
#include "common/RVLog.h"
#include "platform/RunningApplications.h"

namespace moorline {

void MLUninstallManager::performUninstall(std::string* error, const MLPaths& paths,
                                          ScriptRunner& runner) {
    std::string output;
    std::string failure;
    // The path is quoted so that it runs as one program whatever it contains (an install root
    // or prefix with a space); the runner hands one program alone to pkexec as such.
    const std::string command = RVAppleScriptHelper::shellQuote(paths.uninstallScriptExcutable());
    if (RVAppleScriptHelper::runProcess(command, {}, &output, &failure, true, runner))
        return;
    // A failure without a message must still read as one, not as success.
    if (failure.empty())
        failure = "The uninstall script did not finish";
    if (error)
        *error = failure;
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
