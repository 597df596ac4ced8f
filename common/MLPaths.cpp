#include "common/MLPaths.h"

#include "platform/StandardDirectories.h"
#include "platform/linux/LinuxStandardDirectories.h"

#include <filesystem>
#include <sys/stat.h>

namespace moorline {

namespace {

std::string join(const std::string& base, const std::string& component) {
    if (!base.empty() && base.back() == '/')
        return base + component;
    return base + "/" + component;
}

std::optional<std::string> join(const std::optional<std::string>& base,
                                const std::string& component) {
    if (!base)
        return std::nullopt;
    return join(*base, component);
}

} // namespace

MLPaths::MLPaths(const StandardDirectories& directories) : directories_(directories) {}

MLPaths& MLPaths::sharedInstance() {
    static const LinuxStandardDirectories directories = LinuxStandardDirectories::fromEnvironment();
    static MLPaths paths(directories);
    return paths;
}

bool MLPaths::createDirIfNecessary(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    // Another thread or process may have created it meanwhile; what counts is that it is there.
    return !ec || (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode));
}

std::optional<std::string> MLPaths::managed(const std::string& path) const {
    if (!createDirIfNotExist_)
        return path;
    if (createDirIfNecessary(path))
        return path;
    return std::nullopt;
}

std::string MLPaths::applicationDirectory() const {
    return directories_.programDirectory();
}

std::string MLPaths::applicationExcutable() const {
    return join(applicationDirectory(), "Moorline");
}

std::string MLPaths::processExecutable() const {
    return join(directories_.helperProgramDirectory(), "Moorline_Process");
}

std::string MLPaths::uninstallerDirectory() const {
    return directories_.programDirectory();
}

std::string MLPaths::uninstallerExcutable() const {
    return join(uninstallerDirectory(), "Moorline_Uninstaller");
}

std::string MLPaths::uninstallScriptExcutable() const {
    return join(directories_.helperProgramDirectory(), "uninstall");
}

std::optional<std::string> MLPaths::launchDaemonsDirectory() const {
    return managed(directories_.systemUnitDirectory());
}

std::optional<std::string> MLPaths::processPlistFile() const {
    return join(launchDaemonsDirectory(), "com.varnholt.process.moorline.service");
}

std::string MLPaths::launchAgentsDirectory() const {
    return directories_.autostartDirectory();
}

std::string MLPaths::applicationPlistFile() const {
    return join(launchAgentsDirectory(), "com.varnholt.Moorline.desktop");
}

std::optional<std::string> MLPaths::configDirectory() const {
    return managed(directories_.dataDirectory());
}

std::string MLPaths::userDataDirectory() const {
    return join(directories_.userDataDirectory(), "moorline");
}

std::string MLPaths::resourceDirectory() const {
    return directories_.resourceDirectory();
}

std::optional<std::string> MLPaths::configurationFile() const {
    return join(configDirectory(), "configuation.plist");
}

std::optional<std::string> MLPaths::configFile() const {
    return join(configDirectory(), "config.json");
}

std::optional<std::string> MLPaths::logFile() const {
    return join(configDirectory(), "Moorline.log");
}

std::optional<std::string> MLPaths::modelDirectory() const {
    const auto config = configDirectory();
    if (!config)
        return std::nullopt;
    return managed(join(*config, "MoorlinePatchMAC"));
}

std::optional<std::string> MLPaths::modelInfoPath() const {
    return join(modelDirectory(), "info.txt");
}

std::string MLPaths::resolve(const std::string& absolutePath) const {
    return directories_.resolve(absolutePath);
}

} // namespace moorline
