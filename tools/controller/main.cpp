// Moorline_Controller: changes the suite's settings from the command line.
#include "common/MLConfigurationManager.h"
#include "common/RVLog.h"
#include "platform/linux/DbusNotificationCenter.h"
#include "tools/controller/MLController.h"

int main(int argc, char** argv) {
    using namespace moorline;
    std::string error;
    const auto center = DbusNotificationCenter::connectSystemBus(&error);
    if (!center)
        RVLogAlert("system bus: %s", error.c_str());

    MLController controller(std::vector<std::string>(argv, argv + argc),
                            MLConfigurationManager::sharedInstance(), center.get());
    if (!controller.runInstalling())
        MLController::printUsage(false);
    // The post must leave before the process does.
    if (center && !center->flush(&error))
        RVLogAlert("system bus: %s", error.c_str());
    return 0;
}
