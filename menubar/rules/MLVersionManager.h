#pragma once

#include "menubar/rules/ClockTimer.h"
#include "menubar/rules/PatchDate.h"
#include "menubar/rules/Version.h"
#include "menubar/rules/VersionFile.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace moorline {

class DistributedNotificationCenter;
class MLPaths;
class NotificationCenter;
class Reachability;
class UpdateServerClient;
struct VersionCheck;

// Decides when to look for updates, remembers the server's last answer, installs a newer
// dock-model database by itself and tells the application when an answer has arrived.
// Automatic checks: the first reachability report after creation that says reachable, then
// every 12 days while no suite update is known. Everything runs on the main thread.
class MLVersionManager {
public:
    static constexpr std::chrono::seconds kRetryInterval{1036800}; // 12 days
    static constexpr const char* kNotInstalled = "The dock model database was not installed: ";

    // How the database update of an answer ended, called once: none when the newer database is
    // in place or there was none to install, else why it is not ("The dock model database was
    // not installed: REASON"), as the log and the about window say it.
    using PatchEnded = std::function<void(const std::optional<std::string>& problem)>;

    struct Environment {
        UpdateServerClient& network;
        Reachability& reachability;
        ClockTimer& timers;
        NotificationCenter& localCenter;       // "kMLNotificationNameDidGetOnlineVersion"
        DistributedNotificationCenter& center; // "kMLNotificationNameDidUpdatePatch"
        MLPaths& paths;
        std::string currentVersion; // the running suite's
    };

    // Observes the reachability's first report and starts its notifier.
    explicit MLVersionManager(Environment environment);
    ~MLVersionManager();
    MLVersionManager(const MLVersionManager&) = delete;
    MLVersionManager& operator=(const MLVersionManager&) = delete;

    void checkVersion();
    // Downloads and installs a newer model database when there is one. completion gets false
    // at once and, when a download was started and has ended well, true after extraction;
    // ended hears how it all ended.
    void updatePatchIfNeeded(std::function<void(bool patchUpdated)> completion,
                             PatchEnded ended = nullptr);
    // Installs a downloaded database archive (see ModelDatabaseInstaller).
    bool unzip(const std::string& archivePath, std::string* error);
    void reachabilityChangedNotificationAction();
    void timerAction();

    // Stores an answer of the server as every check does and installs a newer database:
    // shared by the automatic check and the about window's check by hand, which waits for ended
    // to say whether the database was refused.
    void takeAnswer(const VersionFile& answer, PatchEnded ended = nullptr);

    bool hasRetryCheckTimer() const { return retryCheckTimer_.has_value(); }
    const std::optional<Version>& onlineVersion() const { return onlineVersion_; }
    const std::optional<std::string>& appDownloadPath() const { return appDownloadPath_; }
    const std::optional<PatchDate::Time>& onlinePatchDate() const { return onlinePatchDate_; }
    const std::optional<std::string>& patchDownloadPath() const { return patchDownloadPath_; }

    Version currentVersion() const { return Version(currentVersion_); }
    bool appUpdateAvailable() const;
    std::optional<PatchDate::Time> currentPatchDate() const;
    bool patchUpdateAvailable() const;

    UpdateServerClient& network() const { return env_.network; }
    Reachability& reachability() const { return env_.reachability; }

private:
    void completeCheck(const VersionCheck& check);
    void invalidateRetryCheckTimer();

    Environment env_;
    std::string currentVersion_;
    std::optional<std::uint64_t> reachabilityObserver_;
    std::optional<ClockTimer::Token> retryCheckTimer_;
    std::optional<Version> onlineVersion_;
    std::optional<std::string> appDownloadPath_;
    std::optional<PatchDate::Time> onlinePatchDate_;
    std::optional<std::string> patchDownloadPath_;
    // Survives the manager in callbacks that may outlive it.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace moorline
