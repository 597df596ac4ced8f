#include "menubar/app/MLAboutWindowController.h"

#include "common/RVLocalizedStringManager.h"
#include "common/RVLog.h"
#include "menubar/app/MLAboutViewController.h"

#include <QVBoxLayout>

namespace moorline {

MLAboutWindowController::MLAboutWindowController(const std::string& currentVersion,
                                                 const RVLocalizedStringManager& strings,
                                                 ImageLibrary& images)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      content_(new MLAboutViewController(currentVersion, strings, images, this)) {
    setWindowTitle(QString::fromStdString(strings.localizedStringAtKey("ML007")));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content_);
    setMinimumWidth(380);
    adjustSize();
    setFixedSize(size());
}

MLAboutWindowController::~MLAboutWindowController() {
    RVLogTagDebug(kRVLogTagMonitor, "MLAboutWindowController dealloc");
}

} // namespace moorline
