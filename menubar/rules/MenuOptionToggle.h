#pragma once

#include <string>

namespace moorline {

class DistributedNotificationCenter;
class MLConfigurationManager;

// A toggle of the status menu: flips one boolean setting of the store as it was loaded when
// the menu opened, writes the settings file and announces the change to every program, with
// the key and its new value as the user information.
class MenuOptionToggle {
public:
    MenuOptionToggle(MLConfigurationManager& settings, DistributedNotificationCenter& center)
        : settings_(settings), center_(center) {}

    // Whether the settings file was written (the change is announced either way).
    bool toggle(const std::string& key);

private:
    MLConfigurationManager& settings_;
    DistributedNotificationCenter& center_;
};

} // namespace moorline
