#include "uninstaller/MLUAppDelegate.h"

#include "common/MLPaths.h"
#include "common/RVLocalizedStringManager.h"
#include "common/RVLog.h"
#include "uninstaller/MLUninstallManager.h"
#include "uninstaller/UninstallErrorText.h"
#include "uninstaller/UninstallerAlerts.h"

namespace moorline {

MLUAppDelegate::MLUAppDelegate(Environment environment) : env_(std::move(environment)) {}

std::string MLUAppDelegate::text(const char* key) const {
    return env_.strings.localizedStringAtKey(key);
}

void MLUAppDelegate::applicationDidFinishLaunching() {
    // Asking for a path must never re-create a directory that is about to be removed.
    env_.paths.setCreateDirIfNotExist(false);

    // Cancel comes first and is what Return and Escape choose: removing is never the default.
    UninstallerAlerts::Alert confirmation{
        text("ML032"), text("ML033"), {text("ML035"), text("ML032")}, 0, 0};
    if (env_.alerts.runModal(confirmation) == 0) {
        RVLogWarn("Cancel");
        env_.terminate();
        return;
    }
    RVLogWarn("Uninstall");
    const auto result = MLUninstallManager::performUninstall(env_.paths, env_.runner);
    if (!result.success) {
        RVLogWarn("Uninstall failed: %s", result.fullError.c_str());
        showErrorAndTerminate(
            UninstallErrorText::of(result, env_.paths.uninstallScriptExcutable(), env_.strings));
        return;
    }
    std::string error;
    MLUninstallManager::quitMainApp(&error, env_.applications);
    if (!error.empty()) {
        showErrorAndTerminate(error);
        return;
    }
    showSuccessAndTerminate();
}

void MLUAppDelegate::showErrorAndTerminate(const std::string& error) {
    env_.alerts.runModal({text("ML032"), error, {text("ML036")}, 0, 0});
    env_.terminate();
}

void MLUAppDelegate::showSuccessAndTerminate() {
    env_.alerts.runModal({text("ML032"), text("ML034"), {text("ML036")}, 0, 0});
    env_.terminate();
}

} // namespace moorline
