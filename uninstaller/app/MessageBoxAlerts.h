#pragma once

#include "uninstaller/UninstallerAlerts.h"

#include <memory>
#include <vector>

class QMessageBox;
class QPushButton;

namespace moorline {

// The uninstaller's alerts as Qt message boxes with the information icon.
class MessageBoxAlerts : public UninstallerAlerts {
public:
    std::size_t runModal(const Alert& alert) override;
    // The message box that shows the alert, with its buttons in the alert's order.
    static std::unique_ptr<QMessageBox> messageBox(const Alert& alert,
                                                   std::vector<QPushButton*>& buttons);
};

} // namespace moorline
