#pragma once

#include "menubar/app/MLRoundButton.h"

namespace moorline {

// A button of the alert: while the pointer is over it the alert window cannot be dragged, so
// pressing the button never moves the window.
class MLAlertButton : public MLRoundButton {
public:
    using MLRoundButton::MLRoundButton;

protected:
    void mouseInChanged() override;
};

} // namespace moorline
