#include "menubar/app/MLRoundButton.h"

#include "common/RVLocalizedStringManager.h"
#include "menubar/app/ThemeColors.h"
#include "menubar/app/ThemeFonts.h"

#include <QLabel>
#include <QPainter>

namespace moorline {

namespace {

constexpr int kBorderWidth = 2;
constexpr qreal kCornerRadius = 5;

} // namespace

MLRoundButton::MLRoundButton(QWidget* parent) : MLButton(parent), textField_(new QLabel(this)) {
    textField_->setAlignment(Qt::AlignCenter);
    textField_->setWordWrap(false);
    textField_->setTextInteractionFlags(Qt::NoTextInteraction);
    textField_->setAttribute(Qt::WA_TransparentForMouseEvents);
    textField_->setFont(ThemeFonts::themeFont());
    QPalette palette = textField_->palette();
    palette.setColor(QPalette::WindowText, ThemeColors::themeTextGrayColor());
    textField_->setPalette(palette);
    updateLayout();
}

void MLRoundButton::setBackgroundColor(std::optional<QColor> color) {
    backgroundColor_ = std::move(color);
    update();
}

QColor MLRoundButton::borderColor() const {
    if (selected() || (mouseDown() && highlighted()))
        return ThemeColors::themeBlueColor();
    if (mouseDown() || mouseIn())
        return ThemeColors::themeBlueHighlightedColor();
    return ThemeColors::themeBorderColor();
}

QSize MLRoundButton::sizeHint() const {
    const QSize text = textField_->sizeHint();
    return {qMax(96, text.width() + 28), qMax(32, text.height() + 14)};
}

void MLRoundButton::updateLayout() {
    const QString title = QString::fromStdString(
        RVLocalizedStringManager::sharedInstance().localizedStringAtKey(localizedKey()));
    if (textField_->text() != title)
        textField_->setText(title);
    textField_->setGeometry(2, 0, qMax(0, width() - 4), height());
}

void MLRoundButton::paintEvent(QPaintEvent* event) {
    MLButton::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(borderColor(), kBorderWidth);
    painter.setPen(pen);
    painter.setBrush(backgroundColor_.value_or(QColor(Qt::white)));
    const qreal inset = kBorderWidth / 2.0;
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), kCornerRadius,
                            kCornerRadius);
}

} // namespace moorline
