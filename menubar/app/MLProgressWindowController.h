#pragma once

#include <functional>
#include <memory>

namespace moorline {

class MLProgressWindow;

// Shows a download's progress window. The response block learns that the window ended and
// whether the user cancelled it; the block may drop the controller.
class MLProgressWindowController {
public:
    using Response = std::function<void(MLProgressWindowController& controller, bool cancelled)>;

    MLProgressWindowController();
    ~MLProgressWindowController();
    MLProgressWindowController(const MLProgressWindowController&) = delete;
    MLProgressWindowController& operator=(const MLProgressWindowController&) = delete;

    void showWithComplete(Response response);
    double progress() const { return progress_; }
    // Completed divided by total units, 0 to 1.
    void setProgress(double progress);
    void dismiss();

    MLProgressWindow& window() const { return *window_; }

private:
    void cancelClicked();

    double progress_ = 0;
    Response response_;
    std::unique_ptr<MLProgressWindow> window_;
};

} // namespace moorline
