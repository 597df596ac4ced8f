#pragma once

#include "platform/DisplayRegistry.h"

#include <algorithm>

namespace moorline {

// Displays plugged and unplugged by tests and the simulator. Each plug gets a fresh identity.
class FakeDisplayRegistry : public DisplayRegistry {
public:
    std::optional<std::vector<DisplayConnection>> displayConnections() override {
        if (!listable_)
            return std::nullopt;
        return connections_;
    }
    std::vector<Screen> screens() override { return screens_; }

    // Returns the identity the connection got.
    std::uint32_t plug(DisplayConnection connection) {
        connection.id = nextId_++;
        connections_.push_back(connection);
        return connection.id;
    }
    void unplug(std::uint32_t id) {
        std::erase_if(connections_, [id](const auto& c) { return c.id == id; });
    }
    void setScreens(std::vector<Screen> screens) { screens_ = std::move(screens); }
    void setListable(bool listable) { listable_ = listable; }

private:
    std::vector<DisplayConnection> connections_;
    std::vector<Screen> screens_;
    std::uint32_t nextId_ = 100;
    bool listable_ = true;
};

} // namespace moorline
