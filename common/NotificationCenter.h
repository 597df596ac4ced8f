#pragma once

#include "common/Notification.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace moorline {

// In-process notifications: post() calls every observer of the name synchronously, in the
// order they were added. Observers may be added or removed at any time, also from inside a
// delivery: one removed during a delivery is not called afterwards, one added is called from
// the next post on.
class NotificationCenter {
public:
    using Token = std::uint64_t;
    using Handler = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();

    Token addObserver(const std::string& name, Handler handler);
    void removeObserver(Token token);
    void post(const Notification& notification);

private:
    struct Entry {
        Token token;
        std::string name;
        Handler handler;
    };
    bool isRegistered(Token token) const;

    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
    Token nextToken_ = 1;
};

} // namespace moorline
