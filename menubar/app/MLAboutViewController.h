#pragma once

#include "menubar/app/UpdateEnvironment.h"
#include "menubar/rules/UpdateServerClient.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QLabel;
class QLineEdit;

namespace moorline {

class ImageLibrary;
class MLConfigurationManager;
class MLHyperlinkButton;
class MLProgressWindowController;
class MLRoundButton;
class MLTextField;
class RVLocalizedStringManager;

// The about window's content: the application's icon, "Moorline <version>", the right-hand
// text, and while updates are enabled the update-available line and the update button, which
// checks the update server by hand and downloads and installs a newer suite package. The find
// field and the official link are kept hidden.
class MLAboutViewController : public QWidget {
public:
    struct Environment {
        std::string version; // shown when there is no version manager
        const RVLocalizedStringManager& strings;
        ImageLibrary& images;
        MLConfigurationManager* settings = nullptr; // "kUserDefaultsKeyIsUpgradeEnable"
        // The update services, made on first use; none: no updates are offered.
        std::function<UpdateEnvironment()> updates = {};
    };
    static constexpr int kUpdateLineWidth = 240;

    explicit MLAboutViewController(Environment environment, QWidget* parent = nullptr);
    ~MLAboutViewController() override;

    void loadInitialState();
    void updateButtonAction();
    void tryUpdateAtPath(const std::string& url);
    bool unzipAndThenLaunchTheZipAtPath(const std::string& path, std::string* error);
    bool launchThePKGAtPath(const std::string& path, std::string* error);

    // An update message as its alert shows it: the alert wraps at spaces only, so a long run
    // without one (a URL, a line of a version file) gets a zero-width break opportunity every
    // 20 characters and none of it is cut off.
    static std::string alertMessage(const std::string& message);
    // The update-available text for a version, with a line break before "Moorline" when it
    // does not fit width in font.
    static QString updateLineText(const QString& localized, const std::string& version,
                                  const QFont& font, int width);

    QLabel& versionLabel() const { return *versionLabel_; }
    MLTextField& rightTextField() const { return *rightTextField_; }
    QLineEdit& findTextField() const { return *findTextField_; }
    MLHyperlinkButton& officialLinkButton() const { return *officialLinkButton_; }
    QLabel& updateAvailableTextField() const { return *updateAvailableTextField_; }
    MLRoundButton& updateButton() const { return *updateButton_; }
    MLProgressWindowController* progressWC() const { return progressWC_.get(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setupUIIfNeeded();
    bool updatesEnabled() const;
    bool networkReachable();
    void showOK(const std::string& message);
    void setButtonWaiting(bool waiting);
    // A check by hand has ended: a refused database says why, then a newer suite is offered or
    // the suite is up to date.
    void checkEnded(const std::string& packageURL,
                    const std::optional<std::string>& databaseProblem);
    void downloadEnded(const DownloadResult& result);
    void releaseProgressWindow();

    Environment env_;
    std::optional<UpdateEnvironment> updates_;
    std::optional<std::uint64_t> onlineVersionObserver_;
    std::unique_ptr<MLProgressWindowController> progressWC_;

    // Child widgets, owned by this view.
    QLabel* iconView_;
    QLabel* versionLabel_;
    MLTextField* rightTextField_;
    QLineEdit* findTextField_;
    MLHyperlinkButton* officialLinkButton_;
    QLabel* updateAvailableTextField_;
    MLRoundButton* updateButton_;
};

} // namespace moorline
