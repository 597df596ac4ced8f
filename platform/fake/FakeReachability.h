#pragma once

#include "platform/Reachability.h"

namespace moorline {

// A network whose reachability the test sets; report() posts the change notification as the
// adapter's event loop would.
class FakeReachability : public Reachability {
public:
    explicit FakeReachability(bool reachable = true) : reachable_(reachable) {}

    bool isReachable() override { return reachable_; }
    bool startNotifier(std::string* = nullptr) override {
        started_ = true;
        return true;
    }
    NotificationCenter& notificationCenter() override { return center_; }

    bool started() const { return started_; }
    void setReachable(bool reachable) { reachable_ = reachable; }
    void report() { center_.post({kReachabilityChangedNotification, {}, {}}); }

private:
    bool reachable_;
    bool started_ = false;
    NotificationCenter center_;
};

} // namespace moorline
