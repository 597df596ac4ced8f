#pragma once

#include "platform/ScriptRunner.h"

#include <array>
#include <string>
#include <vector>

namespace moorline {

class MLPaths;
class RunningApplications;

// Removing the suite: the uninstall script with administrator rights, then quit requests to the
// suite's programs that are still running.
class MLUninstallManager {
public:
    // The tray application and the dock monitor.
    static constexpr std::array<const char*, 2> kBundleIdentifiers = {
        "com.varnholt.Moorline", "com.varnholt.process.moorline"};

    // Runs the uninstall script with administrator rights (the system asks for them); its
    // output is ignored. The runner's result, which tells a failure's reason.
    static ScriptRunner::Result performUninstall(const MLPaths& paths, ScriptRunner& runner);

    // Asks every running program of the suite to quit, wherever it is registered (the tray
    // application on the session bus, the monitor on the system bus). Never fails: a program
    // that is not running needs no request.
    static void quitMainApp(std::string* error,
                            const std::vector<RunningApplications*>& applications);
};

} // namespace moorline
