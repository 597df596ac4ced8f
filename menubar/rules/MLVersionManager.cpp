#include "menubar/rules/MLVersionManager.h"

#include "common/MLPaths.h"
#include "common/NotificationCenter.h"
#include "common/NotificationNames.h"
#include "common/RVLog.h"
#include "menubar/rules/ModelDatabaseInstaller.h"
#include "menubar/rules/UpdateServerAddress.h"
#include "menubar/rules/UpdateServerClient.h"
#include "platform/DistributedNotificationCenter.h"
#include "platform/Reachability.h"

#include <filesystem>

namespace moorline {

namespace {

bool endsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

} // namespace

MLVersionManager::MLVersionManager(Environment environment)
    : env_(environment), currentVersion_(env_.currentVersion) {
    reachabilityObserver_ = env_.reachability.notificationCenter().addObserver(
        kReachabilityChangedNotification,
        [this](const Notification&) { reachabilityChangedNotificationAction(); });
    std::string error;
    if (!env_.reachability.startNotifier(&error))
        RVLogAlert("Network changes cannot be watched: %s", error.c_str());
}

MLVersionManager::~MLVersionManager() {
    *alive_ = false;
    if (reachabilityObserver_)
        env_.reachability.notificationCenter().removeObserver(*reachabilityObserver_);
    invalidateRetryCheckTimer();
}

void MLVersionManager::reachabilityChangedNotificationAction() {
    // At login the first report often says the network is not up yet: the automatic check
    // waits for the first report that says reachable. Later changes do not check again.
    if (!env_.reachability.isReachable())
        return;
    if (reachabilityObserver_) {
        env_.reachability.notificationCenter().removeObserver(*reachabilityObserver_);
        reachabilityObserver_.reset();
    }
    checkVersion();
}

void MLVersionManager::timerAction() {
    RVLogDebug("Check version Timer fired");
    retryCheckTimer_.reset();
    checkVersion();
}

void MLVersionManager::checkVersion() {
    if (appUpdateAvailable()) {
        invalidateRetryCheckTimer();
        return;
    }
    if (!env_.reachability.isReachable()) {
        completeCheck(VersionCheck{});
        return;
    }
    std::weak_ptr<bool> alive = alive_;
    env_.network.checkVersionCompleteBlock([this, alive](const VersionCheck& check) {
        if (alive.lock() && *alive.lock())
            completeCheck(check);
    });
}

void MLVersionManager::completeCheck(const VersionCheck& check) {
    if (check.error)
        return; // nothing changes, no timer
    // A server that was not reached counts as an empty answer, like an unreachable network.
    takeAnswer(check.answer);
    env_.localCenter.post({kMLNotificationNameDidGetOnlineVersion, {}, {}});
    invalidateRetryCheckTimer();
    if (!appUpdateAvailable())
        retryCheckTimer_ = env_.timers.schedule(kRetryInterval, [this] { timerAction(); });
}

void MLVersionManager::takeAnswer(const VersionFile& answer, PatchEnded ended) {
    onlineVersion_ = answer.appVersion ? Version(*answer.appVersion) : Version();
    appDownloadPath_ = answer.appURL;
    onlinePatchDate_ = answer.patchDate;
    patchDownloadPath_ = answer.patchURL;
    DistributedNotificationCenter& center = env_.center;
    updatePatchIfNeeded(
        [&center](bool patchUpdated) {
            RVLogDebug("Did success update patch");
            if (patchUpdated)
                center.post(kMLNotificationNameDidUpdatePatch);
        },
        std::move(ended));
}

void MLVersionManager::updatePatchIfNeeded(std::function<void(bool)> completion, PatchEnded ended) {
    const bool started = patchUpdateAvailable();
    if (started) {
        const std::string url = patchDownloadPath_ && !patchDownloadPath_->empty()
                                    ? *patchDownloadPath_
                                    : env_.network.address().patchPath();
        std::weak_ptr<bool> alive = alive_;
        const auto refused = [ended](const std::string& reason) {
            const std::string problem = kNotInstalled + reason;
            RVLogAlert("%s", problem.c_str());
            if (ended)
                ended(problem);
        };
        env_.network.downloadFromURL(
            url, std::nullopt, nullptr,
            [this, alive, completion, ended, refused](const DownloadResult& result) {
                const auto living = alive.lock();
                if (!living || !*living)
                    return;
                // Tried again at the next check that finds a newer date.
                if (result.error)
                    return refused(result.error->description);
                if (!endsWith(result.filePath, ".zip")) {
                    result.removeFile();
                    return refused(std::filesystem::path(result.filePath).filename().string() +
                                   " is not a zip archive.");
                }
                RVLogDebug("download path: %s", result.filePath.c_str());
                std::string error;
                const bool installed = unzip(result.filePath, &error);
                // Installed or refused, the archive and its private directory go.
                result.removeFile();
                if (completion)
                    completion(true);
                if (!installed)
                    return refused(error);
                if (ended)
                    ended(std::nullopt);
            });
    }
    if (completion)
        completion(false);
    if (!started && ended)
        ended(std::nullopt);
}

bool MLVersionManager::unzip(const std::string& archivePath, std::string* error) {
    return ModelDatabaseInstaller(env_.paths).install(archivePath, error);
}

bool MLVersionManager::appUpdateAvailable() const {
    return onlineVersion_ && currentVersion().isLowerThan(&*onlineVersion_);
}

std::optional<PatchDate::Time> MLVersionManager::currentPatchDate() const {
    MLPaths& paths = env_.paths;
    const bool create = paths.createDirIfNotExist();
    paths.setCreateDirIfNotExist(false); // reading the date makes no directories
    const auto info = paths.modelInfoPath();
    paths.setCreateDirIfNotExist(create);
    return info ? PatchDate::ofInformationFile(*info) : std::nullopt;
}

bool MLVersionManager::patchUpdateAvailable() const {
    if (!onlinePatchDate_)
        return false;
    const auto current = currentPatchDate();
    return !current || *onlinePatchDate_ > *current;
}

void MLVersionManager::invalidateRetryCheckTimer() {
    if (retryCheckTimer_)
        env_.timers.cancel(*retryCheckTimer_);
    retryCheckTimer_.reset();
}

} // namespace moorline
