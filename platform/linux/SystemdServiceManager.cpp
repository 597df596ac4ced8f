#include "platform/linux/SystemdServiceManager.h"

#include "common/MLTaskHelper.h"
#include "common/RVLog.h"

#include <filesystem>

namespace moorline {

std::vector<std::string> SystemdServiceManager::unloadArguments(const std::string& plistPath) {
    const std::filesystem::path path(plistPath);
    const std::string label = path.stem().string();
    if (label.empty() || label.front() == '.' || label.front() == '-') {
        return {};
    }
    std::vector<std::string> arguments;
    if (path.extension() == ".desktop") {
        arguments.emplace_back("--user");
    }
    arguments.insert(arguments.end(), {"disable", "--now", label + ".service"});
    return arguments;
}

void SystemdServiceManager::unload(const std::string& plistPath) {
    auto arguments = unloadArguments(plistPath);
    if (arguments.empty()) {
        RVLogTagWarn(kRVLogTagMonitor, "No service to unload for \"%s\"", plistPath.c_str());
        return;
    }
    MLTaskHelper::runTaskAtPath(systemctlPath_, std::move(arguments), true);
}

} // namespace moorline
