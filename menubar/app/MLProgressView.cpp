#include "menubar/app/MLProgressView.h"

#include "menubar/app/ThemeColors.h"

#include <QPainter>

#include <algorithm>

namespace moorline {

namespace {

constexpr qreal kBorderWidth = 2;
constexpr qreal kCornerRadius = 2;
constexpr qreal kInset = 2;

} // namespace

MLProgressView::MLProgressView(QWidget* parent) : QWidget(parent) {
    setMinimumHeight(14);
}

void MLProgressView::setProgress(double progress) {
    progress_ = progress;
    update();
}

QRectF MLProgressView::filledRect(const QRectF& bounds, double progress) {
    if (!(progress > 0))
        return {};
    const QRectF inner = bounds.adjusted(kInset, kInset, -kInset, -kInset);
    return QRectF(inner.topLeft(),
                  QSizeF((bounds.width() - 2 * kInset) * std::min(progress, 1.0), inner.height()));
}

void MLProgressView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    painter.setPen(QPen(ThemeColors::themeBorderColor(), kBorderWidth));
    painter.setBrush(QColor(Qt::lightGray));
    painter.drawRoundedRect(bounds.adjusted(1, 1, -1, -1), kCornerRadius, kCornerRadius);
    const QRectF filled = filledRect(bounds, progress_);
    if (!filled.isEmpty())
        painter.fillRect(filled, ThemeColors::themeBlueColor());
}

} // namespace moorline
