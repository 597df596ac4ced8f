#include "menubar/app/MLProgressWindow.h"

#include "menubar/app/MLProgressViewController.h"
#include "menubar/app/ThemeColors.h"

#include <QVBoxLayout>

namespace moorline {

MLProgressWindow::MLProgressWindow() : content_(new MLProgressViewController(this)) {
    setBackgroundColor(ThemeColors::themeBackgroundGrayColor());
    // The status-window level: above the about window and other normal windows.
    setWindowFlag(Qt::WindowStaysOnTopHint);
    // Coming up, it does not take the keyboard from the window the user works in (or from an
    // alert about the download).
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content_);
    setFixedSize(340, sizeHint().height());
}

} // namespace moorline
