#pragma once

#include "common/NotificationCenter.h"

#include <mutex>
#include <optional>
#include <string>

namespace moorline {

class ConsoleUsers;

// The console-user detector: once per active tick it reads who is logged in and keeps the
// short name of the user at the console, which stamps every event log record.
class MLUserManager {
public:
    explicit MLUserManager(NotificationCenter& center = NotificationCenter::defaultCenter(),
                           ConsoleUsers* consoleUsers = nullptr);
    ~MLUserManager();
    MLUserManager(const MLUserManager&) = delete;
    MLUserManager& operator=(const MLUserManager&) = delete;

    // The process's detector, on the default notification center. The program sets its user
    // listing before the first tick; without one nobody is at the console.
    static MLUserManager& sharedInstance();
    void setConsoleUsers(ConsoleUsers* consoleUsers) { consoleUsers_ = consoleUsers; }

    bool isScheduledDetect() const { return token_.has_value(); }
    // Attaches detectAction to the write-log notification; a second call does nothing.
    void startScheduledDetect();
    // Detaches it and forgets the user; does nothing when not attached.
    void terminateScheduledDetect();

    void detectAction(const Notification& notification);

    // None before the first detection, "" when nobody is at the console.
    std::optional<std::string> userName() const;
    void setUserName(std::optional<std::string> userName);

    // The first user at the terminal "console" in a `who` listing, "" when there is none.
    static std::string consoleUserFromWho(const std::optional<std::string>& output);

private:
    NotificationCenter& center_;
    ConsoleUsers* consoleUsers_;
    std::optional<NotificationCenter::Token> token_;
    mutable std::mutex mutex_; // userName is also read off the main thread (log upload)
    std::optional<std::string> userName_;
};

} // namespace moorline
