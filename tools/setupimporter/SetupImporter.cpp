#include "tools/setupimporter/SetupImporter.h"

#include "common/MLConfigurationManager.h"
#include "common/NotificationNames.h"
#include "common/RVLog.h"
#include "common/SettingsKeys.h"
#include "platform/DistributedNotificationCenter.h"
#include "tools/setupimporter/MLINIParser.h"
#include "tools/setupimporter/SetupFile.h"

#include <pwd.h>
#include <syslog.h>
#include <unistd.h>

namespace moorline {

namespace {

// A TCP port: a whole number from 1 to 65535, digits only.
std::optional<int> portNumber(const std::string& text) {
    if (text.empty() || text.size() > 5)
        return std::nullopt;
    int number = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        number = number * 10 + (c - '0');
    }
    if (number < 1 || number > 65535)
        return std::nullopt;
    return number;
}

enum class Conversion { Bool, Text, Port };

struct Mapping {
    const char* setupKey;
    const char* settingsKey;
    Conversion conversion;
};

// In the order the settings are applied.
constexpr Mapping kMappings[] = {
    {"AutoSwitchShowMenu", kShowEnableAutoSwitch, Conversion::Bool},
    {"PassThroughShowMenu", kShowEnableMacClone, Conversion::Bool},
    {"ExitShowMenu", kUserDefaultsKeyShowExit, Conversion::Bool},
    {"AutoSwitchDefault", kEnableAutoSwitch, Conversion::Bool},
    {"PassThroughDefault", kEnableMacClone, Conversion::Bool},
    {"LogServerIPAddress", kLogHost, Conversion::Text},
    {"LogServerPort", kLogServerPort, Conversion::Port},
    {"LogEnable", kAutoUploadLog, Conversion::Bool},
    {"UserUpgrade", kUserDefaultsKeyIsUpgradeEnable, Conversion::Bool},
};

} // namespace

SetupImporter::SetupImporter(MLConfigurationManager& store, DistributedNotificationCenter* center,
                             std::string setupPath)
    : store_(store), center_(center), setupPath_(std::move(setupPath)) {}

std::vector<std::pair<std::string, Json>> SetupImporter::settingsFrom(const Json& setupValues) {
    std::vector<std::pair<std::string, Json>> settings;
    for (const Mapping& mapping : kMappings) {
        const auto found = setupValues.find(mapping.setupKey);
        if (found == setupValues.end())
            continue;
        switch (mapping.conversion) {
        case Conversion::Bool:
            settings.emplace_back(mapping.settingsKey, MLINIParser::caseToBool(*found));
            break;
        case Conversion::Text:
            settings.emplace_back(mapping.settingsKey, *found);
            break;
        case Conversion::Port: {
            // A value that is no port number leaves the port setting as it is, and says so.
            const std::string text = found->is_string() ? found->get<std::string>() : found->dump();
            if (const auto number = portNumber(text))
                settings.emplace_back(mapping.settingsKey, *number);
            else
                RVLogWarn("%s \"%s\" is not a port number from 1 to 65535; not applied",
                          mapping.setupKey, text.c_str());
            break;
        }
        }
    }
    return settings;
}

std::optional<Json> SetupImporter::readSetupFile() const {
    const SetupFile file = SetupFile::open(setupPath_, 0);
    if (file.status() == SetupFile::Status::Refused)
        RVLogWarn("%s: not read: %s", setupPath_.c_str(), file.reason().c_str());
    return MLINIParser().parseINIFile(file.stream(), setupPath_.c_str());
}

bool SetupImporter::permitted(const std::string& userName) {
    if (userName == "root")
        return true;
    ::syslog(LOG_NOTICE, "permission denied");
    return false;
}

void SetupImporter::run() {
    const std::optional<Json> setupValues = readSetupFile();
    store_.reload();
    if (setupValues)
        for (const auto& [key, value] : settingsFrom(*setupValues))
            store_.setValue(value, key);
    store_.synchronize();
    if (center_)
        center_->post(kMLNotificationNameDidChangedMainMenuOption);
}

std::string processUserName() {
    const passwd* entry = ::getpwuid(::geteuid());
    return entry && entry->pw_name ? entry->pw_name : "";
}

} // namespace moorline
