#pragma once

#include "menubar/app/MLWindow.h"

namespace moorline {

class MLProgressViewController;

// The borderless, rounded window of a download's progress, above normal windows, with an
// MLProgressViewController as its content.
class MLProgressWindow : public MLWindow {
public:
    MLProgressWindow();

    MLProgressViewController& contentViewController() const { return *content_; }

private:
    MLProgressViewController* content_; // a child widget, owned by the window
};

} // namespace moorline
