/*
 * Wraps an MLAboutViewController in a titled window that cannot be resized.
 */
#include "menubar/app/MLAboutWindowController.h"

#include "common/RVLocalizedStringManager.h"
#include "common/RVLog.h"

#include <QVBoxLayout>

namespace moorline {

MLAboutWindowController::MLAboutWindowController(MLAboutViewController::Environment environment)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    // Taken before environment is moved from; it refers to the string manager itself, so it is
    // still valid for the title below.
    const RVLocalizedStringManager& strings = environment.strings;
    content_ = new MLAboutViewController(std::move(environment), this);
    setWindowTitle(QString::fromStdString(strings.localizedStringAtKey("ML007")));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content_);
    setMinimumWidth(380);
    adjustSize();
    // Comes last, because it freezes the size that adjustSize() has just computed.
    setFixedSize(size());
}

MLAboutWindowController::~MLAboutWindowController() {
    RVLogTagDebug(kRVLogTagMonitor, "MLAboutWindowController dealloc");
}

} // namespace moorline
