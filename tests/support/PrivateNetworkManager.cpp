/*
 * Runs a real NetworkManager on configuration, profiles and state kept in a temporary directory,
 * managing only the interfaces it is given. The constructor writes the files, start mounts private
 * directories over the system's own ones, launches the daemon and waits until its start-up is
 * complete. The mounts change the mount namespace of the calling process, so the caller must
 * already be in one of its own, with the right to mount. A system bus must be reachable before
 * start, since NetworkManager is controlled over it.
 */
#include "tests/support/PrivateNetworkManager.h"

#include "tests/support/RunProgram.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace moorline::test {

namespace {

namespace fs = std::filesystem;

constexpr const char* kRuntimeDirectory = "/run/NetworkManager";
constexpr const char* kStateDirectory = "/var/lib/NetworkManager";
// NetworkManager's start-up (devices found, profiles activated) takes a few seconds at most.
constexpr const char* kStartupSeconds = "30";

// Always returns false, so that a caller can store the reason and return in one statement.
bool fail(std::string* error, const std::string& reason) {
    if (error)
        *error = reason;
    return false;
}

// For veth0 and veth1, the prefix "except:" and a comma give
// "except:interface-name:veth0,except:interface-name:veth1"; with no prefix and a semicolon they
// give "interface-name:veth0;interface-name:veth1". No names give an empty string.
std::string matchList(const std::vector<std::string>& names, const char* prefix,
                      const char* separator) {
    std::string list;
    for (const auto& name : names)
        list += (list.empty() ? "" : separator) + std::string(prefix) + "interface-name:" + name;
    return list;
}

// Mounts a directory of the test over target, which must exist.
bool cover(const std::string& source, const std::string& target, std::string* error) {
    // A bind mount: what the daemon writes under target lands in source, and the files target held
    // before are hidden, not changed.
    if (fs::is_directory(target))
        return ::mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) == 0 ||
               fail(error, "cannot mount over " + target + ": " + std::strerror(errno));
    return fail(error, target + " does not exist");
}

} // namespace

std::string PrivateNetworkManager::program() {
    // Full paths are tried because a user's PATH may lack the sbin directories.
    for (const char* path : {"/usr/sbin/NetworkManager", "/sbin/NetworkManager"})
        if (::access(path, X_OK) == 0)
            return path;
    return {};
}

PrivateNetworkManager::PrivateNetworkManager(std::vector<std::string> managedInterfaces)
    : managed_(std::move(managedInterfaces)) {
    profiles_ = dir_ / "profiles";
    fs::create_directories(profiles_);
    fs::create_directories(dir_ / "conf.d");
    fs::create_directories(dir_ / "state");
    fs::create_directories(dir_ / "run");
    // The two device lists complement each other: unmanaged-devices covers everything except the
    // given interfaces, and the device section marks exactly those as managed. no-auto-default=*
    // keeps NetworkManager from making up wired profiles, so the ones in the profiles directory
    // decide. dns=none and rc-manager=unmanaged leave resolv.conf alone, and auth-polkit=false
    // makes requests work without a polkit service.
    config_ = dir_.writeFile("NetworkManager.conf",
                             "[main]\n"
                             "plugins=keyfile\n"
                             "auth-polkit=false\n"
                             "dns=none\n"
                             "rc-manager=unmanaged\n"
                             "hostname-mode=none\n"
                             "no-auto-default=*\n"
                             "\n[keyfile]\n"
                             "path=" +
                                 profiles_ +
                                 "\nunmanaged-devices=" + matchList(managed_, "except:", ",") +
                                 "\n\n[connectivity]\nenabled=false\n"
                                 "\n[logging]\nlevel=ERR\n"
                                 "\n[device-moorline]\nmatch-device=" +
                                 matchList(managed_, "", ";") + "\nmanaged=1\n");
}

PrivateNetworkManager::~PrivateNetworkManager() {
    stop();
}

// NetworkManager reads the profiles when it starts, so they are written before start. name is a
// file name inside the profiles directory, and a mode of 0600 satisfies the check on readable
// files.
std::string PrivateNetworkManager::writeProfile(const std::string& name,
                                                const std::string& content) const {
    const std::string path = dir_.writeFile("profiles/" + name, content);
    ::chmod(path.c_str(), 0600); // NetworkManager ignores profiles others can read
    return path;
}

bool PrivateNetworkManager::prepareNamespace(std::string* error) {
    if (prepared_)
        return true;
    // The mount point read-only, whichever sysfs instance is mounted there.
    if (::mount(nullptr, "/sys", nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
        return fail(error, std::string("cannot mount /sys read-only: ") + std::strerror(errno));
    // The new tmpfs hides everything that was under /run. A temporary directory there would vanish
    // with it, and the mounts below would have no source.
    if (!fs::is_directory(kRuntimeDirectory)) {
        // The host never ran NetworkManager: an empty /run in this namespace, unless the test's
        // own files live there.
        if (dir_.path().rfind("/run/", 0) == 0)
            return fail(error, "the temporary directory must not be under /run");
        if (::mount("tmpfs", "/run", "tmpfs", 0, "mode=0755") != 0 ||
            ::mkdir(kRuntimeDirectory, 0755) != 0)
            return fail(error, std::string("cannot make an empty /run: ") + std::strerror(errno));
    }
    // Comes after the tmpfs, which may have just supplied the runtime directory. The state
    // directory gets no such substitute: it must exist already, or this fails.
    if (!cover(dir_ / "run", kRuntimeDirectory, error) ||
        !cover(dir_ / "state", kStateDirectory, error))
        return false;
    // Set only once every mount is in place, so that later starts reuse them instead of stacking
    // new ones on top.
    prepared_ = true;
    return true;
}

bool PrivateNetworkManager::start(std::string* error) {
    if (process_)
        return true;
    const std::string path = program();
    if (path.empty())
        return fail(error, "NetworkManager is not installed");
    if (!prepareNamespace(error))
        return false;
    // Both configuration directories point at the same empty conf.d, which keeps the host's own
    // snippets from being merged into the test's configuration.
    ChildProcess::Options options;
    options.path = path;
    options.arguments = {"--no-daemon",
                         "--debug", // logs (errors only) to standard error, not to syslog
                         "--config=" + config_,
                         "--config-dir=" + (dir_ / "conf.d"),
                         "--system-config-dir=" + (dir_ / "conf.d"),
                         "--intern-config=" + (dir_ / "state/NetworkManager-intern.conf"),
                         "--state-file=" + (dir_ / "state/NetworkManager.state"),
                         "--pid-file=" + (dir_ / "run/NetworkManager.pid")};
    std::string reason;
    process_ = ChildProcess::start(options, &reason);
    if (!process_)
        return fail(error, "NetworkManager does not start: " + reason);
    // -s waits for the end of start-up rather than for a network connection, so interfaces without
    // any uplink are enough. Running out of time gives a nonzero status.
    const auto online = runProgram("nm-online", {"-s", "-q", "-t", kStartupSeconds});
    if (online.exitStatus != 0) {
        // Ends the half-started daemon and clears process_; otherwise the next start would return
        // true for it.
        stop();
        return fail(error, "NetworkManager did not complete its start-up: " + online.error);
    }
    return true;
}

// The mounts and prepared_ stay as they are, so a later start launches a new daemon on the same
// profiles and saved state.
void PrivateNetworkManager::stop() {
    if (!process_)
        return;
    process_->terminate();
    process_->wait();
    process_.reset();
}

} // namespace moorline::test
