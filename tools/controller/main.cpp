// Moorline_Controller: changes the suite's settings from the command line.
#include "common/MLConfigurationManager.h"
#include "common/MLPaths.h"
#include "common/ProgramCommandLine.h"
#include "common/RVLog.h"
#include "common/SettingsAccess.h"
#include "platform/StandardDirectories.h"
#include "platform/linux/DbusNotificationCenter.h"
#include "platform/linux/LinuxStandardDirectories.h"
#include "tools/controller/ControllerOptions.h"
#include "tools/controller/MLController.h"

#include <cstdio>
#include <iostream>

// Help, version and unknown options are settled first, before any settings or bus are touched. The
// controller then does the work, and what remains is telling the user about a bad value or a
// refused write and flushing the post.
int main(int argc, char** argv) {
    using namespace moorline;
    const std::vector<std::string> arguments(argv, argv + argc);
    const ProgramCommandLine commandLine("Moorline_Controller", MLController::usage());
    if (const auto status = commandLine.answerHelpOrVersion(argc, argv, std::cout))
        return *status;
    // A misspelt option would otherwise be passed over and the run look successful.
    if (const auto unknown =
            ControllerOptions::firstUnknown({arguments.begin() + 1, arguments.end()}))
        return commandLine.usageError("unknown option " + *unknown, std::cerr);

    const auto directories = LinuxStandardDirectories::fromEnvironment();
    // Must come before the shared configuration manager and MLPaths instance are used below.
    MLPaths::setSharedDirectories(directories);
    std::string error;
    // Owned here rather than in the callback, because the post is flushed after the controller has
    // finished. It stays null when nothing was announced or the connection failed, and the flush
    // is then skipped.
    std::unique_ptr<DbusNotificationCenter> center;
    MLController controller(arguments, MLConfigurationManager::sharedInstance(),
                            [&]() -> DistributedNotificationCenter* {
                                // Runs only once the controller has written the settings. A null
                                // result makes it skip the announcement.
                                center = DbusNotificationCenter::connectSystemBus(&error);
                                if (!center)
                                    RVLogAlert("system bus: %s", error.c_str());
                                return center.get();
                            });
    // A true result also covers a refused write, which is why access is examined separately in the
    // next branch.
    if (!controller.runInstalling()) {
        MLController::printUsage(false);
    } else if (SettingsAccess::isAccessProblem(MLPaths::sharedInstance())) {
        // The write went nowhere: say so, with the fix, instead of failing silently.
        const std::string user = SettingsAccess::currentUserName();
        std::fprintf(stderr, "Moorline_Controller: %s may not write the settings in %s; %s\n",
                     user.empty() ? "this user" : user.c_str(),
                     MLPaths::sharedInstance().directories().dataDirectory().c_str(),
                     SettingsAccess::remedy(user).c_str());
    }
    // The post must leave before the process does.
    if (center && !center->flush(&error))
        RVLogAlert("system bus: %s", error.c_str());
    return 0;
}
