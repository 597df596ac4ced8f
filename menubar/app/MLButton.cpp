/*
 * Turns mouse events into hover, press and highlight flags and runs the action on a release inside
 * the button. Changed flags request a repaint, and painting calls updateLayout(), where subclasses
 * adjust their look. A release that runs the action also starts a lockout, which the replaceable
 * scheduler lifts later.
 */
#include "menubar/app/MLButton.h"

#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

namespace moorline {

MLButton::MLButton(QWidget* parent) : QWidget(parent) {
    // With the button as the timer's context object, Qt drops the task when the button is
    // destroyed first.
    scheduler_ = [this](std::chrono::milliseconds delay, std::function<void()> task) {
        QTimer::singleShot(delay, this, std::move(task));
    };
}

void MLButton::setSelected(bool selected) {
    selected_ = selected;
    update();
}

void MLButton::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    update();
}

void MLButton::setMouseIn(bool mouseIn) {
    const bool changed = mouseIn != mouseIn_;
    mouseIn_ = mouseIn;
    update();
    // The hook runs only on a real change, while the repaint is requested every time.
    if (changed)
        mouseInChanged();
}

void MLButton::setLocalizedKey(const std::string& key) {
    localizedKey_ = key;
    updateLayout();
    update();
}

void MLButton::enterEvent(QEnterEvent*) {
    if (userInteractiveEnabled_)
        setMouseIn(true);
}

void MLButton::leaveEvent(QEvent*) {
    if (userInteractiveEnabled_)
        setMouseIn(false);
}

void MLButton::mousePressEvent(QMouseEvent* event) {
    if (!userInteractiveEnabled_)
        return event->ignore();
    mouseDown_ = true;
    setHighlighted(true);
}

void MLButton::mouseMoveEvent(QMouseEvent* event) {
    if (!userInteractiveEnabled_)
        return event->ignore();
    // Dragging out while pressed drops the highlight, and dragging back in restores it.
    if (mouseDown_)
        setHighlighted(rect().contains(event->position().toPoint()));
}

void MLButton::mouseReleaseEvent(QMouseEvent* event) {
    if (!userInteractiveEnabled_)
        return event->ignore();
    const bool inside = rect().contains(event->position().toPoint());
    mouseDown_ = false;
    setHighlighted(false);
    setMouseIn(inside);
    if (!window()->isActiveWindow() || !inside || !action_ || actionTooSoon_)
        return;
    actionTooSoon_ = true;
    // The action may close the window and destroy this button; the re-arm must not outlive it.
    QPointer<MLButton> self(this);
    scheduler_(kReArmDelay, [self] {
        if (self)
            self->actionTooSoon_ = false;
    });
    // Run from a copy, because the action may replace action_ or destroy this button while it is
    // executing.
    Action action = action_;
    action(*this);
}

void MLButton::hideEvent(QHideEvent* event) {
    setMouseIn(false);
    setHighlighted(false);
    QWidget::hideEvent(event);
}

void MLButton::paintEvent(QPaintEvent*) {
    updateLayout();
}

} // namespace moorline
