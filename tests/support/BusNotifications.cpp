/*
 * Collects the posts of one notification name from the system bus and lets a test wait for one of
 * them. Nothing is received in the background: the observer runs while waitFor or drain processes
 * the connection. Both need connected() to be true, as they use the center without a check.
 */
#include "tests/support/BusNotifications.h"

#include <poll.h>

namespace moorline::test {

BusNotifications::BusNotifications(const std::string& name)
    : center_(DbusNotificationCenter::connectSystemBus(&error_)) {
    if (center_)
        center_->addObserver(name, [this](const Notification& notification) {
            if (onPost_)
                onPost_(notification);
            posts_.push_back(notification);
        });
}

bool BusNotifications::waitFor(std::chrono::milliseconds limit,
                               const std::function<bool(const Notification&)>& accept) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // Starts at the first kept post, so one received before this call can satisfy it; clear()
    // beforehand to wait for a new one.
    size_t seen = 0;
    for (;;) {
        center_->process();
        for (; seen < posts_.size(); ++seen)
            if (!accept || accept(posts_[seen]))
                return true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd p{center_->fd(), center_->events(), 0};
        // The shorter wait wins: with 200 ms left, a center timeout of 50 polls for 50 ms and a
        // negative one for 200.
        const int timeout = center_->timeoutMs();
        ::poll(&p, 1,
               timeout >= 0 && timeout < left.count() ? timeout : static_cast<int>(left.count()));
    }
}

const std::vector<Notification>& BusNotifications::drain() {
    center_->flush();
    center_->process();
    return posts_;
}

} // namespace moorline::test
