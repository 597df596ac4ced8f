// Moorline_SetupImporter: turns the installer's setup file into settings, once, as root.
#include "common/MLConfigurationManager.h"
#include "common/MLPaths.h"
#include "common/RVLog.h"
#include "platform/linux/DbusNotificationCenter.h"
#include "platform/linux/LinuxStandardDirectories.h"
#include "tools/setupimporter/SetupImporter.h"

int main() {
    using namespace moorline;
    const auto directories = LinuxStandardDirectories::fromEnvironment();
    MLPaths::setSharedDirectories(directories);
    if (!SetupImporter::permitted(processUserName()))
        return 0;
    std::string error;
    const auto center = DbusNotificationCenter::connectSystemBus(&error);
    if (!center)
        RVLogAlert("system bus: %s", error.c_str());

    SetupImporter importer(MLConfigurationManager::sharedInstance(), center.get(),
                           MLPaths::sharedInstance().resolve("/tmp/setup.ini"));
    importer.run();
    // The post must leave before the process does.
    if (center && !center->flush(&error))
        RVLogAlert("system bus: %s", error.c_str());
    return 0;
}
