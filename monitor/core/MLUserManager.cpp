/*
 * Finds the console user by parsing a `who` listing each time the write-log notification arrives.
 * token_ tells whether the observer is attached. Each detection stores its result through
 * setUserName, under the same mutex that userName holds while it copies the name out.
 */
#include "monitor/core/MLUserManager.h"

#include "common/NotificationNames.h"
#include "platform/ConsoleUsers.h"

#include <string_view>
#include <vector>

namespace moorline {
namespace {

// Keeps empty parts, so n separators give n + 1 parts: "a  b" gives "a", "" and "b". The views
// point into text, whose characters must outlive them.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (size_t at = text.find(separator); at != std::string_view::npos;
         at = text.find(separator, start)) {
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

} // namespace

MLUserManager::MLUserManager(NotificationCenter& center, ConsoleUsers* consoleUsers)
    : center_(center), consoleUsers_(consoleUsers) {}

MLUserManager::~MLUserManager() {
    if (token_) {
        center_.removeObserver(*token_);
    }
}

MLUserManager& MLUserManager::sharedInstance() {
    static MLUserManager instance;
    return instance;
}

void MLUserManager::startScheduledDetect() {
    if (token_) {
        return;
    }
    token_ = center_.addObserver(kMLNotificationNameWriteLog,
                                 [this](const Notification& note) { detectAction(note); });
}

void MLUserManager::terminateScheduledDetect() {
    if (!token_) {
        return;
    }
    setUserName(std::nullopt);
    center_.removeObserver(*token_);
    // An empty token lets startScheduledDetect attach again and keeps the destructor from removing
    // the observer twice.
    token_.reset();
}

void MLUserManager::detectAction(const Notification&) {
    const auto output =
        consoleUsers_ != nullptr ? consoleUsers_->who() : std::optional<std::string>();
    // Without a listing the parser returns "", so after a detection the name is "" rather than
    // none.
    setUserName(consoleUserFromWho(output));
}

std::optional<std::string> MLUserManager::userName() const {
    std::lock_guard lock(mutex_);
    return userName_;
}

void MLUserManager::setUserName(std::optional<std::string> userName) {
    std::lock_guard lock(mutex_);
    userName_ = std::move(userName);
}

std::string MLUserManager::consoleUserFromWho(const std::optional<std::string>& output) {
    if (!output || output->empty()) {
        return {};
    }
    for (std::string_view line : split(*output, '\n')) {
        const auto fields = split(line, ' ');
        // An empty line, such as the one after the last newline, splits into a single field and is
        // skipped here.
        if (fields.size() < 2 || fields[0] == "_mbsetupuser") {
            continue;
        }
        // The terminal is the first non-empty field after the name; runs of spaces between
        // columns give empty fields.
        for (size_t i = 1; i < fields.size(); ++i) {
            if (!fields[i].empty()) {
                if (fields[i] == "console") {
                    return std::string(fields[0]);
                }
                // Only the terminal column counts: "bob   console" returns "bob", while "amy
                // ttys001 console" stops at ttys001.
                break;
            }
        }
    }
    return {};
}

} // namespace moorline
