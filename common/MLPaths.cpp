#include "common/MLPaths.h"

#include "common/DataDirectoryRights.h"
#include "platform/StandardDirectories.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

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

namespace {

// The directories the composition root handed to the shared instance.
std::atomic<const StandardDirectories*>& sharedDirectories() {
    static std::atomic<const StandardDirectories*> directories{nullptr};
    return directories;
}

[[noreturn]] void misuse(const char* what) {
    std::fprintf(stderr, "MLPaths: %s\n", what);
    std::abort();
}

} // namespace

void MLPaths::setSharedDirectories(const StandardDirectories& directories) {
    const StandardDirectories* expected = nullptr;
    if (!sharedDirectories().compare_exchange_strong(expected, &directories) &&
        expected != &directories)
        misuse("the shared instance already has other directories");
}

MLPaths& MLPaths::sharedInstance() {
    static MLPaths paths([]() -> const StandardDirectories& {
        const StandardDirectories* directories = sharedDirectories().load();
        if (directories == nullptr)
            misuse("the shared instance was asked for before the program set its directories");
        return *directories;
    }());
    return paths;
}

namespace {

// Mode bits of a directory this process has just made, whatever its umask; not through a link.
void setDirectoryMode(const std::string& path, mode_t mode) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fchmod(fd, mode);
    ::close(fd);
}

bool isDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

bool MLPaths::createDirIfNecessary(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    // One level at a time, so that every directory made here gets 0755 whatever the caller's
    // umask: under 077 the parents would otherwise lock every other user out of what is below.
    const std::filesystem::path target = std::filesystem::path(path).lexically_normal();
    std::filesystem::path built;
    for (const auto& component : target) {
        built /= component;
        if (component.empty() || component == "/" || isDirectory(built))
            continue;
        if (::mkdir(built.c_str(), 0755) == 0)
            setDirectoryMode(built, 0755);
        else if (errno != EEXIST)
            return false;
    }
    // Another thread or process may have created it meanwhile; what counts is that it is there.
    return isDirectory(path);
}

std::optional<std::string> MLPaths::managed(const std::string& path, bool shared) const {
    if (!createDirIfNotExist_)
        return path;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (!S_ISDIR(st.st_mode))
            return std::nullopt;
        // A root program puts right what another program or an older version left wrong
        // (created 0755 root:root by a tool that ran first, for example). Once per directory
        // and process: where the rights cannot be set (a read-only file system) the walk would
        // otherwise repeat on every path asked for.
        if (shared && ::geteuid() == 0 && !DataDirectoryRights::holds(st)) {
            std::lock_guard lock(repairMutex_);
            if (repairTried_.insert(path).second)
                DataDirectoryRights::apply(path);
        }
        return path;
    }
    if (!createDirIfNecessary(path))
        return std::nullopt;
    // Ownership needs root; other callers still get the modes.
    if (shared)
        DataDirectoryRights::apply(path);
    return path;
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
    return managed(directories_.systemUnitDirectory(), false);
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
    return managed(directories_.dataDirectory(), true);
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
    return managed(join(*config, "MoorlinePatchMAC"), true);
}

std::optional<std::string> MLPaths::modelInfoPath() const {
    return join(modelDirectory(), "info.txt");
}

std::string MLPaths::resolve(const std::string& absolutePath) const {
    return directories_.resolve(absolutePath);
}

} // namespace moorline
