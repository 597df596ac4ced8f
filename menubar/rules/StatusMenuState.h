#pragma once

#include <string>

namespace moorline {

class RVLocalizedStringManager;
struct MenuSettings;

// What the status menu and its icon show, computed from the settings; the widgets only show it.
struct StatusMenuState {
    struct Toggle {
        std::string title;
        bool usable = false; // enabled, with its action
        bool on = false;

        // The state image: "green_dot" when on, "red_dot" when off.
        const char* image() const { return on ? "green_dot" : "red_dot"; }
        bool operator==(const Toggle&) const = default;
    };

    Toggle autoSwitch;
    Toggle macClone;
    std::string aboutTitle;
    std::string exitTitle;
    bool exitPresent = true;

    // The toggles are usable only with a dock attached; MAC clone only while auto switch is on
    // (the monitor applies it only together with auto switch).
    static StatusMenuState from(const MenuSettings& settings,
                                const RVLocalizedStringManager& strings);
    // One toggle's title and state: "ML003" / "ML002" for auto switch; "ML006" / "ML005" behind
    // two spaces and a hyphen for MAC clone, so that it reads as indented under auto switch.
    static Toggle autoSwitchToggle(bool usable, bool on, const RVLocalizedStringManager& strings);
    static Toggle macCloneToggle(bool usable, bool on, const RVLocalizedStringManager& strings);
    // The status item's image: "k_lock_blue" while auto switch is on, else "k_lock_grey".
    static const char* statusImage(const MenuSettings& settings);

    bool operator==(const StatusMenuState&) const = default;
};

} // namespace moorline
