#include "menubar/app/MLWindow.h"

#include "menubar/app/ThemeColors.h"

#include <QMouseEvent>
#include <QPainter>

namespace moorline {

MLWindow::MLWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint),
      backgroundColor_(ThemeColors::themeBackgroundColor()) {
    // Clear outside the rounded corners.
    setAttribute(Qt::WA_TranslucentBackground);
}

void MLWindow::setMovable(bool movable) {
    movable_ = movable;
    if (!movable)
        dragOffset_.reset();
}

void MLWindow::setBackgroundColor(const QColor& color) {
    backgroundColor_ = color;
    update();
}

void MLWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ThemeColors::themeWindowBorderColor(), 1));
    painter.setBrush(backgroundColor_);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius,
                            kCornerRadius);
}

void MLWindow::mousePressEvent(QMouseEvent* event) {
    if (movable_ && event->button() == Qt::LeftButton)
        dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void MLWindow::mouseMoveEvent(QMouseEvent* event) {
    if (movable_ && dragOffset_ && (event->buttons() & Qt::LeftButton))
        move(event->globalPosition().toPoint() - *dragOffset_);
}

void MLWindow::mouseReleaseEvent(QMouseEvent*) {
    dragOffset_.reset();
}

} // namespace moorline
