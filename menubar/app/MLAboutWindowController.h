#pragma once

#include <QWidget>

#include <string>

namespace moorline {

class ImageLibrary;
class MLAboutViewController;
class RVLocalizedStringManager;

// The about window: titled "ML007", with an MLAboutViewController as its content.
class MLAboutWindowController : public QWidget {
public:
    MLAboutWindowController(const std::string& currentVersion,
                            const RVLocalizedStringManager& strings, ImageLibrary& images);
    ~MLAboutWindowController() override;

    MLAboutViewController& contentViewController() const { return *content_; }

private:
    MLAboutViewController* content_; // a child widget, owned by the window
};

} // namespace moorline
