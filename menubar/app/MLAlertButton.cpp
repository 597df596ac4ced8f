/*
 * Locks dragging on hover if the button sits in an MLWindow, otherwise does nothing.
 */
#include "menubar/app/MLAlertButton.h"

#include "menubar/app/MLWindow.h"

namespace moorline {

void MLAlertButton::mouseInChanged() {
    if (auto* alertWindow = dynamic_cast<MLWindow*>(window()))
        alertWindow->setMovable(!mouseIn());
}

} // namespace moorline
