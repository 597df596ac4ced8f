#pragma once

#include <QWidget>

#include <string>

class QLabel;
class QLineEdit;

namespace moorline {

class ImageLibrary;
class MLHyperlinkButton;
class MLTextField;
class RVLocalizedStringManager;

// The about window's content: the application's icon, "Moorline <version>" and the right-hand
// text. The find field and the official link are kept hidden.
//
// The update state (the update-available line and the update button with its checks and
// installation) belongs to the version manager; it joins this view together with it. Until
// then the view shows the running version only.
class MLAboutViewController : public QWidget {
public:
    MLAboutViewController(const std::string& currentVersion,
                          const RVLocalizedStringManager& strings, ImageLibrary& images,
                          QWidget* parent = nullptr);
    ~MLAboutViewController() override;

    QLabel& versionLabel() const { return *versionLabel_; }
    MLTextField& rightTextField() const { return *rightTextField_; }
    QLineEdit& findTextField() const { return *findTextField_; }
    MLHyperlinkButton& officialLinkButton() const { return *officialLinkButton_; }

private:
    // Child widgets, owned by this view.
    QLabel* iconView_;
    QLabel* versionLabel_;
    MLTextField* rightTextField_;
    QLineEdit* findTextField_;
    MLHyperlinkButton* officialLinkButton_;
};

} // namespace moorline
