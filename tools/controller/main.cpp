// Moorline_Controller: changes the suite's settings from the command line.
#include "common/MLConfigurationManager.h"
#include "common/RVLog.h"
#include "platform/linux/DbusNotificationCenter.h"
#include "tools/controller/MLController.h"

int main(int argc, char** argv) {
    using namespace moorline;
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
    if (!controller.runInstalling())
        MLController::printUsage(false);
    // The post must leave before the process does.
    if (center && !center->flush(&error))
        RVLogAlert("system bus: %s", error.c_str());
    return 0;
}
