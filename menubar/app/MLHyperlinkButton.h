#pragma once

#include "menubar/app/MLButton.h"

class QLabel;

namespace moorline {

// A button that looks like a link: a left-aligned label and the pointing-hand cursor.
class MLHyperlinkButton : public MLButton {
public:
    explicit MLHyperlinkButton(QWidget* parent = nullptr);

    QLabel& textField() const { return *textField_; }

protected:
    void updateLayout() override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QLabel* textField_; // a child widget, owned by this view
};

} // namespace moorline
