#include "menubar/app/MLAboutViewController.h"

#include "common/RVLocalizedStringManager.h"
#include "common/RVLog.h"
#include "menubar/app/ImageLibrary.h"
#include "menubar/app/MLHyperlinkButton.h"
#include "menubar/app/MLTextField.h"
#include "menubar/app/ThemeColors.h"
#include "menubar/app/ThemeFonts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace moorline {

namespace {

constexpr int kIconSize = 64;

void setTextColor(QWidget& widget, const QColor& color) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, color);
    widget.setPalette(palette);
}

} // namespace

MLAboutViewController::MLAboutViewController(const std::string& currentVersion,
                                             const RVLocalizedStringManager& strings,
                                             ImageLibrary& images, QWidget* parent)
    : QWidget(parent), iconView_(new QLabel(this)), versionLabel_(new QLabel(this)),
      rightTextField_(new MLTextField(this)), findTextField_(new QLineEdit(this)),
      officialLinkButton_(new MLHyperlinkButton(this)) {
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, ThemeColors::themeBackgroundColor());
    setPalette(background);

    iconView_->setPixmap(images.imageNamed("k_lock_blue").pixmap(kIconSize, kIconSize));
    iconView_->setFixedSize(kIconSize, kIconSize);

    versionLabel_->setText(
        QStringLiteral("Moorline %1").arg(QString::fromStdString(currentVersion)));
    versionLabel_->setFont(ThemeFonts::themeBoldFontSize(18));
    setTextColor(*versionLabel_, ThemeColors::themeTextBlackColor());

    rightTextField_->setText(QString::fromStdString(strings.localizedStringAtKey("ML031")));
    rightTextField_->setWordWrap(true);
    rightTextField_->setFont(ThemeFonts::themeFontSize(12));
    setTextColor(*rightTextField_, ThemeColors::themeTextGrayColor());

    findTextField_->hide();
    officialLinkButton_->hide();

    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    texts->addStretch();
    texts->addWidget(versionLabel_);
    texts->addWidget(rightTextField_);
    texts->addStretch();

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(24, 20, 28, 20);
    layout->setSpacing(20);
    layout->addWidget(iconView_, 0, Qt::AlignVCenter);
    layout->addLayout(texts);
}

MLAboutViewController::~MLAboutViewController() {
    RVLogTagDebug(kRVLogTagMonitor, "MLAboutViewController dealloc");
}

} // namespace moorline
