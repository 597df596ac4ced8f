// Moorline_SetupImporter: turns the installer's setup file into settings, once, as root.
#include "common/MLConfigurationManager.h"
#include "common/MLPaths.h"
#include "common/ProgramCommandLine.h"
#include "common/RVLog.h"
#include "platform/linux/DbusNotificationCenter.h"
#include "platform/linux/LinuxStandardDirectories.h"
#include "tools/setupimporter/SetupImporter.h"

#include <iostream>

int main(int argc, char** argv) {
    using namespace moorline;
    // It takes no arguments: anything given is answered, or refused, before the import.
    const ProgramCommandLine commandLine(
        "Moorline_SetupImporter",
        "usage: Moorline_SetupImporter [--help | --version]\n"
        "Imports the installer's setup file /tmp/setup.ini into the settings; run as root.\n");
    if (argc > 1) {
        if (const auto status = commandLine.answer(argv[1], std::cout))
            return *status;
        return commandLine.usageError(std::string("unexpected argument ") + argv[1], std::cerr);
    }
    const auto directories = LinuxStandardDirectories::fromEnvironment();
    MLPaths::setSharedDirectories(directories);
    if (!SetupImporter::permitted(processUserName()))
        return 0;
    std::string error;
    bool noBus = false;
    const auto center = DbusNotificationCenter::connectSystemBus(&error, &noBus);
    // Installing into a chroot or an image: no bus, and nobody to tell; the monitor reads the
    // settings when it starts.
    if (!center && noBus)
        RVLogDebug("no system bus runs here: the change is not announced");
    else if (!center)
        RVLogAlert("system bus: %s", error.c_str());

    SetupImporter importer(MLConfigurationManager::sharedInstance(), center.get(),
                           MLPaths::sharedInstance().resolve("/tmp/setup.ini"));
    importer.run();
    // The post must leave before the process does.
    if (center && !center->flush(&error))
        RVLogAlert("system bus: %s", error.c_str());
    return 0;
}
