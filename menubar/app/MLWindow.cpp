#include "menubar/app/MLWindow.h"

#include "menubar/app/DesktopCompositor.h"
#include "menubar/app/ThemeColors.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

namespace moorline {

MLWindow::MLWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint),
      backgroundColor_(ThemeColors::themeBackgroundColor()) {
    // Clear outside the rounded corners.
    setAttribute(Qt::WA_TranslucentBackground);
    setCornersMasked(!DesktopCompositor::running());
}

void MLWindow::setCornersMasked(bool masked) {
    cornersMasked_ = masked;
    updateMask();
}

void MLWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateMask();
}

void MLWindow::updateMask() {
    if (!cornersMasked_) {
        clearMask();
        return;
    }
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    setMask(QRegion(outline.toFillPolygon().toPolygon(), Qt::WindingFill));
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
