#pragma once

#include "platform/DistributedNotificationCenter.h"
#include "platform/UsbHost.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

namespace moorline::test {

// A USB host whose arrivals the test fires; it records who listens.
class FakeUsbHost : public UsbHost {
public:
    IOReturn devices(DeviceList& devices) override {
        ++deviceQueries;
        devices.clear();
        return kIOReturnSuccess;
    }
    IOReturn addListener(UsbDeviceListener& listener) override {
        if (failRegistration) {
            return kIOReturnError;
        }
        std::lock_guard lock(mutex_);
        listeners_.push_back(&listener);
        return kIOReturnSuccess;
    }
    void removeListener(UsbDeviceListener& listener) override {
        std::lock_guard lock(mutex_);
        std::erase(listeners_, &listener);
    }
    void arrive() {
        std::lock_guard lock(mutex_);
        for (auto* listener : listeners_) {
            listener->deviceArrived();
        }
    }
    size_t listenerCount() const {
        std::lock_guard lock(mutex_);
        return listeners_.size();
    }

    bool failRegistration = false;
    int deviceQueries = 0;

private:
    mutable std::mutex mutex_;
    std::vector<UsbDeviceListener*> listeners_;
};

// In-memory cross-program notifications: posts reach every observer of the name at once.
class FakeDistributedCenter : public DistributedNotificationCenter {
public:
    void post(const std::string& name, const std::optional<std::string>& object,
              const UserInfo& userInfo) override {
        Notification note{name, {}, userInfo};
        if (object) {
            note.object = *object;
        }
        auto observers = observers_;
        for (auto& [token, entry] : observers) {
            if (entry.first == name) {
                entry.second(note);
            }
        }
    }
    Token addObserver(const std::string& name, Handler handler) override {
        observers_.emplace(next_, std::make_pair(name, std::move(handler)));
        return next_++;
    }
    void removeObserver(Token token) override { observers_.erase(token); }
    size_t observerCount() const { return observers_.size(); }

private:
    std::map<Token, std::pair<std::string, Handler>> observers_;
    Token next_ = 1;
};

} // namespace moorline::test
