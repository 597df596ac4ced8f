#include "common/NotificationCenter.h"

#include <algorithm>

namespace moorline {

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter center;
    return center;
}

NotificationCenter::Token NotificationCenter::addObserver(const std::string& name,
                                                          Handler handler) {
    std::lock_guard lock(mutex_);
    const Token token = nextToken_++;
    entries_.push_back(Entry{token, name, std::move(handler)});
    return token;
}

void NotificationCenter::removeObserver(Token token) {
    std::lock_guard lock(mutex_);
    std::erase_if(entries_, [token](const Entry& e) { return e.token == token; });
}

bool NotificationCenter::isRegistered(Token token) const {
    std::lock_guard lock(mutex_);
    return std::any_of(entries_.begin(), entries_.end(),
                       [token](const Entry& e) { return e.token == token; });
}

void NotificationCenter::post(const Notification& notification) {
    // Deliver to the observers registered when the post began, in order, without holding the
    // lock, so handlers may add and remove observers; one removed meanwhile is skipped.
    std::vector<std::pair<Token, Handler>> targets;
    {
        std::lock_guard lock(mutex_);
        for (const auto& e : entries_)
            if (e.name == notification.name)
                targets.emplace_back(e.token, e.handler);
    }
    for (const auto& [token, handler] : targets)
        if (isRegistered(token))
            handler(notification);
}

} // namespace moorline
