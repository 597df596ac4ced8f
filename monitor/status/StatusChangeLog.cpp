#include "monitor/status/StatusChangeLog.h"

#include "common/Json.h"
#include "common/Nesting.h"
#include "common/SettingsKeys.h"

#include <map>

namespace moorline {

namespace {

// One entry of an applied interface configuration ("config.json"), by interface name.
struct Entry {
    std::string action;
    std::string hardMac;
    std::string softMac;
};

std::map<std::string, Entry> entriesOf(const std::string& configuration) {
    std::map<std::string, Entry> entries;
    if (configuration.empty())
        return entries;
    const Json json = Nesting::parseJson(configuration);
    if (!json.is_object())
        return entries;
    for (const auto& [name, entry] : json.items()) {
        if (!entry.is_object())
            continue;
        // An init-capture: clang before 16 cannot capture a structured binding itself.
        const auto text = [&object = entry](const char* key) {
            const auto it = object.find(key);
            return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
        };
        entries[name] = Entry{text("action"), text("hardMac"), text("softMac")};
    }
    return entries;
}

bool hasAction(const std::map<std::string, Entry>& entries, const std::string& name,
               const char* action) {
    const auto it = entries.find(name);
    return it != entries.end() && it->second.action == action;
}

std::string dockLine(const MonitorStatus& status) {
    std::string text = "Dock recognised: " + status.dockName + " (model " + status.dockModel +
                       ", " + std::to_string(status.dockDevices.size()) + " devices";
    if (!status.dockInterface.empty())
        text += ", adapter " + status.dockInterface;
    return text + ")";
}

} // namespace

StatusChangeLog::Line StatusChangeLog::startLine(const MonitorStatus& status) {
    std::string text = "Moorline monitor " + status.version + " started: install root " +
                       status.installRoot + ", model database ";
    text += status.modelDatabaseDate.empty() ? "none" : status.modelDatabaseDate;
    text += " (" + std::to_string(status.models) + " models), ";
    text += std::string(kUserDefaultsKeyIsAppLaunched) + (status.appLaunched ? " true" : " false");
    text += status.appLaunched ? " (polling)" : " (idle until the application runs)";
    return {RVNotice::Info, text};
}

std::vector<StatusChangeLog::Line> StatusChangeLog::changes(const MonitorStatus& before,
                                                            const MonitorStatus& after) {
    std::vector<Line> lines;
    const bool dockChanged = before.dockName != after.dockName;
    if (dockChanged && !before.dockName.empty())
        lines.push_back({RVNotice::Info, "Dock lost: " + before.dockName});
    if (dockChanged && !after.dockName.empty())
        lines.push_back({RVNotice::Info, dockLine(after)});
    if (after.noDockReason == MonitorStatus::kNoAdapter &&
        before.noDockReason != MonitorStatus::kNoAdapter)
        lines.push_back({RVNotice::Info, "Dock " + after.dockModel +
                                             " recognised, but its Ethernet adapter is not "
                                             "listed yet; the session starts once it is"});

    const auto was = entriesOf(before.appliedConfiguration);
    const auto now = entriesOf(after.appliedConfiguration);
    for (const auto& [name, entry] : now) {
        if (entry.action == "down" && !hasAction(was, name, "down"))
            lines.push_back({RVNotice::Info, "Wi-Fi taken down: " + name});
        if (entry.action == "up" && hasAction(was, name, "down"))
            lines.push_back({RVNotice::Info, "Wi-Fi brought up: " + name});
    }
    for (const auto& [name, entry] : now) {
        if (entry.action == "specify" && !hasAction(was, name, "specify"))
            lines.push_back(
                {RVNotice::Info, "Address cloned: " + name + " now carries " + entry.softMac});
    }
    for (const auto& [name, entry] : was) {
        if (entry.action != "specify" || hasAction(now, name, "specify"))
            continue;
        const auto it = now.find(name);
        if (it != now.end())
            lines.push_back({RVNotice::Info, "Address restored: " + name + " carries its own " +
                                                 it->second.hardMac});
        else
            lines.push_back(
                {RVNotice::Info, "Address no longer cloned: " + name + " (the adapter is gone)"});
    }
    return lines;
}

} // namespace moorline
