#include "menubar/app/MLProgressViewController.h"

#include "common/RVLocalizedStringManager.h"
#include "menubar/app/MLProgressView.h"
#include "menubar/app/MLRoundButton.h"
#include "menubar/app/ThemeColors.h"
#include "menubar/app/ThemeFonts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace moorline {

namespace {

QLabel* grayLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setFont(ThemeFonts::themeFont());
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ThemeColors::themeTextGrayColor());
    label->setPalette(palette);
    return label;
}

} // namespace

MLProgressViewController::MLProgressViewController(QWidget* parent)
    : QWidget(parent), titleTextField_(grayLabel(this)), progressTextField_(grayLabel(this)),
      progressView_(new MLProgressView(this)), cancelButton_(new MLRoundButton(this)) {
    titleTextField_->setText(QString::fromStdString(
        RVLocalizedStringManager::sharedInstance().localizedStringAtKey("ML029")));
    progressTextField_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cancelButton_->setLocalizedKey("ML035");
    cancelButton_->setFixedSize(110, 30);
    cancelButton_->setAction([this](MLButton&) {
        if (cancel_)
            cancel_();
    });
    setProgress(0);

    auto* texts = new QHBoxLayout;
    texts->addWidget(titleTextField_);
    texts->addStretch();
    texts->addWidget(progressTextField_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancelButton_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(10);
    layout->addLayout(texts);
    layout->addWidget(progressView_);
    layout->addLayout(buttons);
}

void MLProgressViewController::setProgress(double progress) {
    progressView_->setProgress(progress);
    progressTextField_->setText(QString::asprintf("%.0f%%", progress * 100));
}

} // namespace moorline
