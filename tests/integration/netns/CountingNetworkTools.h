#pragma once

#include "platform/NetworkTools.h"

#include <functional>

namespace moorline::test {

// Passes every call to the real adapter and counts the changes it was asked for.
class CountingNetworkTools : public NetworkTools {
public:
    explicit CountingNetworkTools(NetworkTools& tools) : tools_(tools) {}

    std::optional<std::string> listAllHardwarePorts() override {
        auto text = tools_.listAllHardwarePorts();
        if (afterListing) {
            afterListing();
        }
        return text;
    }
    std::optional<std::string> interfaceStatus(const std::string& name) override {
        return tools_.interfaceStatus(name);
    }
    bool setAddress(const std::string& name, const std::string& address,
                    std::string* error) override {
        ++addressChanges;
        return tools_.setAddress(name, address, error);
    }
    bool setInterfaceUp(const std::string& name, bool up, std::string* error) override {
        ++upDownChanges;
        return tools_.setInterfaceUp(name, up, error);
    }
    bool applyAddress(const std::string& name, const std::string& address,
                      std::string* error) override {
        ++addressChanges;
        return tools_.applyAddress(name, address, error);
    }
    std::optional<std::uint64_t> interfaceIdentity(const std::string& name) override {
        return tools_.interfaceIdentity(name);
    }
    void setListener(NetworkToolsListener* listener) override { tools_.setListener(listener); }
    bool undoEarlierChanges() override { return tools_.undoEarlierChanges(); }

    int changes() const { return addressChanges + upDownChanges; }
    void resetCounts() { addressChanges = upDownChanges = 0; }

    int addressChanges = 0;
    int upDownChanges = 0;
    std::function<void()> afterListing;

private:
    NetworkTools& tools_;
};

} // namespace moorline::test
