#pragma once

#include "common/Notification.h"
#include "platform/linux/DbusNotificationCenter.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace moorline::test {

// Listens on the (private) system bus for the suite's notifications of one name and keeps
// every post, so a test can wait a bounded time for one or check that none came.
class BusNotifications {
public:
    explicit BusNotifications(const std::string& name);

    bool connected() const { return center_ != nullptr; }
    const std::string& error() const { return error_; }
    DbusNotificationCenter& center() { return *center_; }

    // Waits until a post arrives for which accept (when given) is true, or the time is up; the
    // posts so far are in posts(). onPost runs as each post arrives.
    bool waitFor(std::chrono::milliseconds limit,
                 const std::function<bool(const Notification&)>& accept = {});
    // Everything the bus has routed to us up to now (a round trip to the bus first).
    const std::vector<Notification>& drain();
    const std::vector<Notification>& posts() const { return posts_; }
    void clear() { posts_.clear(); }
    // Runs for every post as it is received (before it is kept).
    void setOnPost(std::function<void(const Notification&)> onPost) { onPost_ = std::move(onPost); }

private:
    std::unique_ptr<DbusNotificationCenter> center_;
    std::string error_;
    std::vector<Notification> posts_;
    std::function<void(const Notification&)> onPost_;
};

} // namespace moorline::test
