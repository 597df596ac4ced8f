#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace moorline {

// The uninstaller's whole dialogue: informational alerts, shown one at a time and modally.
class UninstallerAlerts {
public:
    struct Alert {
        std::string messageText;     // the headline
        std::string informativeText; // the explanation below it
        std::vector<std::string> buttons;
        // The button that Return chooses and the one that Escape or closing the alert chooses.
        std::size_t defaultButton = 0;
        std::size_t cancelButton = 0;
    };

    virtual ~UninstallerAlerts() = default;
    // Shows the alert until a button is chosen; the index of that button.
    virtual std::size_t runModal(const Alert& alert) = 0;
};

} // namespace moorline
