#include "platform/linux/SystemdServiceManager.h"

#include "common/MLTaskHelper.h"
#include "common/RVLog.h"

#include <filesystem>

namespace moorline {

namespace {

// A per-user job: a desktop session's autostart entry.
bool isAgent(const std::filesystem::path& path) {
    return path.parent_path().filename() == "autostart";
}

} // namespace

std::vector<std::string> SystemdServiceManager::unloadArguments(const std::string& plistPath) {
    const std::filesystem::path path(plistPath);
    const std::string label = path.stem().string();
    if (label.empty() || label.front() == '.' || label.front() == '-') {
        return {};
    }
    std::vector<std::string> arguments;
    if (isAgent(path)) {
        arguments.emplace_back("--user");
    }
    // Stopped for now, never disabled: the unit starts again at the next boot or login. The
    // stop is only queued: a job that stops itself must get back to its loop to handle the
    // SIGTERM that follows (and restore the network); waiting for the stop would hold it until
    // the service manager kills it.
    arguments.insert(arguments.end(), {"--no-block", "stop", label + ".service"});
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
