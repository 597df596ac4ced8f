#include "menubar/app/MLProgressWindowController.h"

#include "menubar/app/MLProgressViewController.h"
#include "menubar/app/MLProgressWindow.h"
#include "menubar/app/ScreenPlacement.h"


namespace moorline {

MLProgressWindowController::MLProgressWindowController()
    : window_(std::make_unique<MLProgressWindow>()) {
    window_->contentViewController().setCancelAction([this] { cancelClicked(); });
}

MLProgressWindowController::~MLProgressWindowController() {
    // The controller may go from inside a click on the window's own cancel button: the window
    // goes once that click has been handled.
    window_->close();
    window_.release()->deleteLater();
}

void MLProgressWindowController::showWithComplete(Response response) {
    response_ = std::move(response);
    centerOnPrimaryScreen(*window_);
    window_->show();
    window_->raise();
}

void MLProgressWindowController::setProgress(double progress) {
    progress_ = progress;
    window_->contentViewController().setProgress(progress);
}

void MLProgressWindowController::dismiss() {
    window_->close();
}

void MLProgressWindowController::cancelClicked() {
    // The block may drop this controller: it runs last.
    window_->close();
    if (Response response = response_)
        response(*this, true);
}

} // namespace moorline
