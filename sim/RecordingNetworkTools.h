#pragma once

#include "platform/NetworkTools.h"

#include <functional>
#include <string>
#include <vector>

namespace moorline {

// Passes every call on to the real port and keeps a list of the changes the monitor asked for,
// in ifconfig's argument shape ("en7 ether a4:83:e7:11:22:33", "en0 down"), with " failed: ..."
// appended when the change did not take, and " through NetworkManager" when it went that way.
// The simulator's timeline reads it.
class RecordingNetworkTools : public NetworkTools {
public:
    // throughNetworkManager: whether the last change went through NetworkManager; none: never.
    explicit RecordingNetworkTools(NetworkTools& tools,
                                   std::function<bool()> throughNetworkManager = {})
        : tools_(tools), throughNetworkManager_(std::move(throughNetworkManager)) {}

    std::optional<std::string> listAllHardwarePorts() override {
        return tools_.listAllHardwarePorts();
    }
    std::optional<std::string> interfaceStatus(const std::string& name) override {
        return tools_.interfaceStatus(name);
    }
    bool setAddress(const std::string& name, const std::string& address,
                    std::string* error) override {
        std::string reason;
        const bool done = tools_.setAddress(name, address, &reason);
        record(name + " ether " + address, done, reason, error);
        return done;
    }
    bool setInterfaceUp(const std::string& name, bool up, std::string* error) override {
        std::string reason;
        const bool done = tools_.setInterfaceUp(name, up, &reason);
        record(name + (up ? " up" : " down"), done, reason, error);
        return done;
    }

    // One change: the address, with the link restarted as part of it.
    bool applyAddress(const std::string& name, const std::string& address,
                      std::string* error) override {
        std::string reason;
        const bool done = tools_.applyAddress(name, address, &reason);
        record(name + " ether " + address + " (link restarted)", done, reason, error);
        return done;
    }

    std::optional<std::uint64_t> interfaceIdentity(const std::string& name) override {
        return tools_.interfaceIdentity(name);
    }
    void setListener(NetworkToolsListener* listener) override { tools_.setListener(listener); }
    bool undoEarlierChanges() override { return tools_.undoEarlierChanges(); }

    const std::vector<std::string>& changes() const { return changes_; }

private:
    void record(std::string change, bool done, const std::string& reason, std::string* error) {
        if (throughNetworkManager_ && throughNetworkManager_())
            change += " through NetworkManager";
        if (!done) {
            change += " failed: " + reason;
            if (error)
                *error = reason;
        }
        changes_.push_back(std::move(change));
    }

    NetworkTools& tools_;
    std::function<bool()> throughNetworkManager_;
    std::vector<std::string> changes_;
};

} // namespace moorline
