#pragma once

#include "common/Json.h"

#include <optional>
#include <string>

namespace moorline {

class DistributedNotificationCenter;
class MLConfigurationManager;

// Turns the setup file left by the installer into settings, then announces the change.
class SetupImporter {
public:
    // center: none when the bus cannot be reached, and the change then goes unannounced.
    SetupImporter(MLConfigurationManager& store, DistributedNotificationCenter* center,
                  std::string setupPath);

    // Only root may import; anyone else is turned away with a line in the system log.
    static bool permitted(const std::string& userName);

    // Reads the setup file, applies what it holds to the settings, writes them and announces it.
    void run();

    // The values to apply from the setup file: settings key and value, in the order applied.
    static std::vector<std::pair<std::string, Json>> settingsFrom(const Json& setupValues);

private:
    std::optional<Json> readSetupFile() const;

    MLConfigurationManager& store_;
    DistributedNotificationCenter* center_;
    std::string setupPath_;
};

// The user name of the process's effective user, empty when it has none.
std::string processUserName();

} // namespace moorline
