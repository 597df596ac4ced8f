#include "uninstaller/app/MessageBoxAlerts.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <vector>

namespace moorline {

namespace {

QString qt(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

std::size_t MessageBoxAlerts::runModal(const Alert& alert) {
    QMessageBox box(QMessageBox::Information, QApplication::applicationDisplayName(),
                    qt(alert.messageText));
    box.setInformativeText(qt(alert.informativeText));
    // Roles only place the buttons as the desktop expects; the choice is told by the button.
    std::vector<QPushButton*> buttons;
    for (std::size_t i = 0; i < alert.buttons.size(); ++i) {
        const auto role = alert.buttons.size() > 1 && i == alert.cancelButton
                              ? QMessageBox::RejectRole
                              : QMessageBox::AcceptRole;
        buttons.push_back(box.addButton(qt(alert.buttons[i]), role));
    }
    if (alert.defaultButton < buttons.size())
        box.setDefaultButton(buttons[alert.defaultButton]);
    if (alert.cancelButton < buttons.size())
        box.setEscapeButton(buttons[alert.cancelButton]);
    box.exec();
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (box.clickedButton() == buttons[i])
            return i;
    return alert.cancelButton;
}

} // namespace moorline
