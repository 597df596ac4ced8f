#pragma once

#include "menubar/app/MLButton.h"

#include <QColor>

#include <optional>

class QLabel;

namespace moorline {

// A button with a rounded border and a centred title from its localization key. The border
// shows the state: blue when selected or pressed with the pointer inside, light blue when
// hovered or pressed outside, grey at rest.
class MLRoundButton : public MLButton {
public:
    explicit MLRoundButton(QWidget* parent = nullptr);

    // Nothing means white.
    const std::optional<QColor>& backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(std::optional<QColor> color);

    QLabel& textField() const { return *textField_; }
    QColor borderColor() const;

    QSize sizeHint() const override;

protected:
    void updateLayout() override;
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* textField_; // a child widget, owned by this view
    std::optional<QColor> backgroundColor_;
};

} // namespace moorline
