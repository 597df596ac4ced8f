/*
 * Lays a child label over the button to give it the look of a link, while clicks still reach the
 * button because the label lets mouse events through.
 */
#include "menubar/app/MLHyperlinkButton.h"

#include "common/RVLog.h"

#include <QLabel>

namespace moorline {

MLHyperlinkButton::MLHyperlinkButton(QWidget* parent)
    : MLButton(parent), textField_(new QLabel(this)) {
    textField_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    textField_->setTextInteractionFlags(Qt::NoTextInteraction);
    textField_->setAttribute(Qt::WA_TransparentForMouseEvents);
    setCursor(Qt::PointingHandCursor);
}

void MLHyperlinkButton::updateLayout() {
    // Two pixels stay free at the bottom; a height of 1 would give -1, so it is held at 0.
    textField_->setGeometry(0, 0, width(), qMax(0, height() - 2));
}

void MLHyperlinkButton::enterEvent(QEnterEvent* event) {
    RVLogDebug("mouseEntered");
    MLButton::enterEvent(event);
    RVLogDebug("cursorUpdate");
}

void MLHyperlinkButton::leaveEvent(QEvent* event) {
    RVLogDebug("mouseExited");
    MLButton::leaveEvent(event);
}

} // namespace moorline
