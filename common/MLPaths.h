#pragma once

#include <atomic>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace moorline {

class StandardDirectories;

// The install layout: every absolute path of the suite. Paths are computed anew on each call.
// On Linux the programs live under the install prefix (bin/, libexec/moorline/), the data in
// /var/lib/moorline, the monitor's job is its systemd unit and the tray program's job its XDG
// autostart entry; the accessors keep their historical names.
// The managed directories (launchDaemonsDirectory, configDirectory, modelDirectory) are created
// on demand while createDirIfNotExist is on; a managed directory that cannot be had yields no
// path, and so does every path built on it. The data directory and the model directory get the
// shared rights of DataDirectoryRights (root:moorline 2770) whoever makes them.
class MLPaths {
public:
    explicit MLPaths(const StandardDirectories& directories);

    // The process's instance. The program's composition root hands it its directories once, at
    // the start, before anything asks for a path; they must live as long as the process. Asking
    // for the instance before that, or handing it other directories later, is a programming
    // error that ends the process with a message.
    static void setSharedDirectories(const StandardDirectories& directories);
    static MLPaths& sharedInstance();

    bool createDirIfNotExist() const { return createDirIfNotExist_; }
    void setCreateDirIfNotExist(bool value) { createDirIfNotExist_ = value; }

    // Exists and is a directory: true. Exists otherwise: false, untouched. Missing: created
    // with its intermediates, each 0755 whatever the umask; whether that worked.
    static bool createDirIfNecessary(const std::string& path);

    std::string applicationDirectory() const;
    std::string applicationExcutable() const;
    std::string processExecutable() const;
    std::string uninstallerDirectory() const;
    std::string uninstallerExcutable() const;
    std::string uninstallScriptExcutable() const;
    std::optional<std::string> launchDaemonsDirectory() const;
    std::optional<std::string> processPlistFile() const;
    std::string launchAgentsDirectory() const;
    std::string applicationPlistFile() const;
    std::optional<std::string> configDirectory() const;
    std::optional<std::string> configurationFile() const;
    std::optional<std::string> configFile() const;
    std::optional<std::string> logFile() const;
    std::optional<std::string> modelDirectory() const;
    std::optional<std::string> modelInfoPath() const;
    // The running user's own data directory (never created here).
    std::string userDataDirectory() const;
    // The read-only resources shipped with the programs; empty when they cannot be found.
    std::string resourceDirectory() const;

    // Any other fixed absolute path of the suite ("/tmp/setup.ini"), under the install root.
    std::string resolve(const std::string& absolutePath) const;

    const StandardDirectories& directories() const { return directories_; }

private:
    // shared: the data directory or a directory in it, which gets the rights of
    // DataDirectoryRights when made, and from a root program whenever they are not those.
    std::optional<std::string> managed(const std::string& path, bool shared) const;

    const StandardDirectories& directories_;
    std::atomic<bool> createDirIfNotExist_{true};
    mutable std::mutex repairMutex_;
    mutable std::set<std::string> repairTried_; // directories whose rights were put right
};

} // namespace moorline
