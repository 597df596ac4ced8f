#pragma once

#include "menubar/app/MLAboutViewController.h"

#include <QWidget>

namespace moorline {

// The about window: titled "ML007", with an MLAboutViewController as its content.
class MLAboutWindowController : public QWidget {
public:
    explicit MLAboutWindowController(MLAboutViewController::Environment environment);
    ~MLAboutWindowController() override;

    MLAboutViewController& contentViewController() const { return *content_; }

private:
    MLAboutViewController* content_; // a child widget, owned by the window
};

} // namespace moorline
