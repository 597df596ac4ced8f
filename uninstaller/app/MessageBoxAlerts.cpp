#include "uninstaller/app/MessageBoxAlerts.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>

#include <vector>

namespace moorline {

namespace {

// Wide enough that a path in a message (the uninstall script's) stays on one line.
constexpr int kMinimumTextWidth = 460;

QString qt(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

std::unique_ptr<QMessageBox> MessageBoxAlerts::messageBox(const Alert& alert,
                                                          std::vector<QPushButton*>& buttons) {
    auto box = std::make_unique<QMessageBox>(
        QMessageBox::Information, QApplication::applicationDisplayName(), qt(alert.messageText));
    box->setInformativeText(qt(alert.informativeText));
    // Roles only place the buttons as the desktop expects; the choice is told by the button.
    buttons.clear();
    for (std::size_t i = 0; i < alert.buttons.size(); ++i) {
        const auto role = alert.buttons.size() > 1 && i == alert.cancelButton
                              ? QMessageBox::RejectRole
                              : QMessageBox::AcceptRole;
        buttons.push_back(box->addButton(qt(alert.buttons[i]), role));
    }
    if (alert.defaultButton < buttons.size())
        box->setDefaultButton(buttons[alert.defaultButton]);
    if (alert.cancelButton < buttons.size())
        box->setEscapeButton(buttons[alert.cancelButton]);
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout()))
        grid->addItem(
            new QSpacerItem(kMinimumTextWidth, 0, QSizePolicy::Minimum, QSizePolicy::Expanding),
            grid->rowCount(), 0, 1, grid->columnCount());
    return box;
}

std::size_t MessageBoxAlerts::runModal(const Alert& alert) {
    std::vector<QPushButton*> buttons;
    const auto box = messageBox(alert, buttons);
    box->exec();
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (box->clickedButton() == buttons[i])
            return i;
    return alert.cancelButton;
}

} // namespace moorline
