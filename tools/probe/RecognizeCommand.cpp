#include "tools/probe/RecognizeCommand.h"

#include "common/MLPaths.h"
#include "common/PropertyList.h"
#include "monitor/dock/GenericDevices.h"
#include "monitor/dock/MLModelExporter.h"
#include "monitor/dock/MLVarnholtDockManager.h"
#include "monitor/dock/MLVarnholtDockStation.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace moorline {

namespace {

std::optional<std::uint32_t> parseLocation(const char* text) {
    errno = 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 16);
    if (errno != 0 || end == text || *end != '\0' || value > 0xFFFFFFFFull || text[0] == '-')
        return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

} // namespace

bool RecognizeCommand::take(int& argc, char** argv, RecognizeCommand& command, std::string* error) {
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--recognize") == 0) {
            command.recognize = true;
        } else if (std::strcmp(argv[i], "--export-model") == 0) {
            if (i + 1 >= argc || command.exportModelName) {
                *error = "--export-model needs one model name";
                return false;
            }
            command.exportModelName = argv[++i];
        } else if (std::strcmp(argv[i], "--at") == 0) {
            const auto location = i + 1 < argc ? parseLocation(argv[i + 1]) : std::nullopt;
            if (!location) {
                *error = "--at needs a hexadecimal location ID";
                return false;
            }
            command.roots.push_back(*location);
            ++i;
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    if (command.exportModelName.has_value() == command.roots.empty()) {
        *error = "--export-model NAME and --at LOCATION go together";
        return false;
    }
    if (command.recognize && command.exportModelName) {
        *error = "--recognize and --export-model exclude each other";
        return false;
    }
    return true;
}

int RecognizeCommand::run(const std::vector<BusProbeDevice>& probed, std::ostream& out,
                          std::ostream& err) const {
    MLBusDeviceList devices;
    for (const auto& device : probed)
        devices.push_back(MLBusDevice::deviceWithBusProbeDevice(device));

    if (exportModelName) {
        std::string error;
        const auto model = MLModelExporter::modelWithName(*exportModelName, devices, roots, &error);
        const auto xml = model ? toXmlPropertyList(*model, &error) : std::nullopt;
        if (!xml) {
            err << "moorline-probe: " << error << '\n';
            return 1;
        }
        // Written all the same: the author may add the dock's own device by hand.
        for (const auto& entry :
             MLVarnholtDockManager::reconstructHardwareList(*model).value_or(MLHardwareList{}))
            if (GenericDevices::holdsOnlyGenericDevices(entry))
                err << "moorline-probe: warning: the model holds only generic chips ("
                    << GenericDevices::devicesText(entry)
                    << "), which ordinary hubs and dongles carry too: it would name a dock "
                       "where there is none. Export a device that only this dock carries (its "
                       "maker's vendor ID), or add one to the model\n";
        out << *xml;
        return 0;
    }

    // A tool must not create the suite's directories. Until the monitor has installed a
    // database (at its first start), the one shipped with the programs stands in for it.
    MLPaths& paths = MLPaths::sharedInstance();
    paths.setCreateDirIfNotExist(false);
    auto locator = MLVarnholtDockManager::locatorForPaths(paths);
    std::error_code ec;
    const auto installed = paths.modelInfoPath();
    const auto shipped = MLVarnholtDockManager::sampleDatabaseDirectory();
    if (installed && shipped &&
        !std::filesystem::exists(std::filesystem::symlink_status(*installed, ec))) {
        locator = MLVarnholtDockManager::locatorForDirectory(*shipped);
        err << "moorline-probe: no model database installed in " << *paths.modelDirectory()
            << "; using the one shipped with the programs in " << *shipped << '\n';
    }
    const MLVarnholtDockManager manager(
        locator, [&err](const std::string& line) { err << "moorline-probe: " << line << '\n'; });
    const auto station = MLVarnholtDockManager::dockContainsInDevices(devices, manager);
    if (!station) {
        out << "No dock recognised\n";
        return 1;
    }
    out << "Model: " << station->modelName().value_or("") << '\n';
    for (const auto& device : station->devices()) {
        char line[64];
        std::snprintf(line, sizeof line, "0x%08x %04x:%04x\n", device->location(), device->vendor(),
                      device->product());
        out << line;
    }
    return 0;
}

} // namespace moorline
