// Moorline_Controller: changes the suite's settings from the command line.
#include "common/MLConfigurationManager.h"
#include "common/MLPaths.h"
#include "common/RVLog.h"
#include "common/SettingsAccess.h"
#include "platform/StandardDirectories.h"
#include "platform/linux/DbusNotificationCenter.h"
#include "platform/linux/LinuxStandardDirectories.h"
#include "tools/controller/MLController.h"

#include <cstdio>

int main(int argc, char** argv) {
    using namespace moorline;
    const auto directories = LinuxStandardDirectories::fromEnvironment();
    MLPaths::setSharedDirectories(directories);
    std::string error;
    std::unique_ptr<DbusNotificationCenter> center;
    MLController controller(std::vector<std::string>(argv, argv + argc),
                            MLConfigurationManager::sharedInstance(),
                            [&]() -> DistributedNotificationCenter* {
                                center = DbusNotificationCenter::connectSystemBus(&error);
                                if (!center)
                                    RVLogAlert("system bus: %s", error.c_str());
                                return center.get();
                            });
    if (!controller.runInstalling()) {
        MLController::printUsage(false);
    } else if (SettingsAccess::isAccessProblem(MLPaths::sharedInstance())) {
        // The write went nowhere: say so, with the fix, instead of failing silently.
        const std::string user = SettingsAccess::currentUserName();
        std::fprintf(stderr,
                     "Moorline_Controller: %s may not write the settings in %s; an administrator "
                     "allows it with: %s (then log in again)\n",
                     user.empty() ? "this user" : user.c_str(),
                     MLPaths::sharedInstance().directories().dataDirectory().c_str(),
                     SettingsAccess::command(user).c_str());
    }
    // The post must leave before the process does.
    if (center && !center->flush(&error))
        RVLogAlert("system bus: %s", error.c_str());
    return 0;
}
