#pragma once

#include "uninstaller/UninstallerAlerts.h"

namespace moorline {

// The uninstaller's alerts as Qt message boxes with the information icon.
class MessageBoxAlerts : public UninstallerAlerts {
public:
    std::size_t runModal(const Alert& alert) override;
};

} // namespace moorline
