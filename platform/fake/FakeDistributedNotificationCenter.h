#pragma once

#include "common/NotificationCenter.h"
#include "platform/DistributedNotificationCenter.h"

#include <cstdint>
#include <map>
#include <set>
#include <vector>

namespace moorline {

// An in-memory distributed center: every post is recorded and delivered at once to the
// observers of its name, as the bus would deliver it to every listening process. Posts come
// from root unless postAs names another user; administrator observers see only the posts of
// the user ids in `administrators`.
class FakeDistributedNotificationCenter : public DistributedNotificationCenter {
public:
    void post(const std::string& name, const std::optional<std::string>& object = {},
              const UserInfo& userInfo = {}) override {
        postAs(0, name, object, userInfo);
    }
    void postAs(std::uint32_t uid, const std::string& name,
                const std::optional<std::string>& object = {}, const UserInfo& userInfo = {}) {
        Notification notification{name, {}, userInfo};
        if (object)
            notification.object = *object;
        posts.push_back(notification);
        observers_.post(notification);
        if (administrators.contains(uid))
            administratorObservers_.post(notification);
        else
            refusedPosters.push_back(uid);
    }
    Token addObserver(const std::string& name, Handler handler) override {
        return track(observers_, observers_.addObserver(name, std::move(handler)));
    }
    Token addAdministratorObserver(const std::string& name, Handler handler) override {
        return track(administratorObservers_,
                     administratorObservers_.addObserver(name, std::move(handler)));
    }
    void removeObserver(Token token) override {
        const auto it = centers_.find(token);
        if (it == centers_.end())
            return;
        it->second.first->removeObserver(it->second.second);
        centers_.erase(it);
    }
    std::size_t observerCount() const { return centers_.size(); }

    std::vector<Notification> posts;           // every post, in order
    std::set<std::uint32_t> administrators{0}; // whose posts administrator observers see
    std::vector<std::uint32_t> refusedPosters; // posters that administrator observers missed

private:
    Token track(NotificationCenter& center, NotificationCenter::Token inner) {
        centers_.emplace(nextToken_, std::make_pair(&center, inner));
        return nextToken_++;
    }

    NotificationCenter observers_;
    NotificationCenter administratorObservers_;
    std::map<Token, std::pair<NotificationCenter*, NotificationCenter::Token>> centers_;
    Token nextToken_ = 1;
};

} // namespace moorline
