#pragma once

namespace moorline {

class MLConfigurationManager;

// The six settings that decide what the status menu shows.
struct MenuSettings {
    bool enableAutoSwitch = true;
    bool enableMacClone = true;
    bool showEnableAutoSwitch = true;
    bool showEnableMacClone = true;
    bool showExit = true;
    bool dockExists = false;

    // As the store has them: missing keys read as their defaults, the dock flag as NO.
    static MenuSettings read(const MLConfigurationManager& settings);

    bool operator==(const MenuSettings&) const = default;
};

} // namespace moorline
