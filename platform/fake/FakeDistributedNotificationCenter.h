#pragma once

#include "common/NotificationCenter.h"
#include "platform/DistributedNotificationCenter.h"

#include <vector>

namespace moorline {

// An in-memory distributed center: every post is recorded and delivered at once to the
// observers of its name, as the bus would deliver it to every listening process.
class FakeDistributedNotificationCenter : public DistributedNotificationCenter {
public:
    void post(const std::string& name, const std::optional<std::string>& object = {},
              const UserInfo& userInfo = {}) override {
        Notification notification{name, {}, userInfo};
        if (object)
            notification.object = *object;
        posts.push_back(notification);
        observers_.post(notification);
    }
    Token addObserver(const std::string& name, Handler handler) override {
        return observers_.addObserver(name, std::move(handler));
    }
    void removeObserver(Token token) override { observers_.removeObserver(token); }

    std::vector<Notification> posts; // every post, in order

private:
    NotificationCenter observers_;
};

} // namespace moorline
