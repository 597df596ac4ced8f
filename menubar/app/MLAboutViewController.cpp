/*
 * Shows the program's version and, while updates are enabled, leads the user through an update. A
 * click runs updateButtonAction(), which offers an already known newer version at once or else
 * asks the server and goes on in checkEnded(). Consent leads to tryUpdateAtPath(), which downloads
 * behind a progress window, and downloadEnded() hands the file to the package launcher. Network
 * callbacks and modal alerts can outlast the view, so their blocks hold a QPointer and test it. A
 * set progressWC_ also marks a download in progress, and the steps that contact the server need
 * updates_ to be set.
 */
#include "menubar/app/MLAboutViewController.h"

#include "common/MLConfigurationManager.h"
#include "common/NotificationCenter.h"
#include "common/NotificationNames.h"
#include "common/RVLocalizedStringManager.h"
#include "common/RVLog.h"
#include "common/SettingsKeys.h"
#include "common/Utf8Text.h"
#include "menubar/app/ImageLibrary.h"
#include "menubar/app/MLAlertViewController.h"
#include "menubar/app/MLHyperlinkButton.h"
#include "menubar/app/MLProgressWindowController.h"
#include "menubar/app/MLRoundButton.h"
#include "menubar/app/MLTextField.h"
#include "menubar/app/ThemeColors.h"
#include "menubar/app/ThemeFonts.h"
#include "menubar/rules/MLPackageLauncher.h"
#include "menubar/rules/MLVersionManager.h"
#include "menubar/rules/UpdateServerAddress.h"
#include "platform/Reachability.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace moorline {

namespace {

constexpr int kIconSize = 64;
constexpr const char* kUpdateKey = "ML029";

// Changes one role in a copy of the palette, so the widget's other colours stay as they are.
void setTextColor(QWidget& widget, const QColor& color) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, color);
    widget.setPalette(palette);
}

// The size test must come first: with a text shorter than the suffix the unsigned subtraction
// would wrap round and compare() would throw.
bool endsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

} // namespace

MLAboutViewController::MLAboutViewController(Environment environment, QWidget* parent)
    : QWidget(parent), env_(std::move(environment)), iconView_(new QLabel(this)),
      versionLabel_(new QLabel(this)), rightTextField_(new MLTextField(this)),
      findTextField_(new QLineEdit(this)), officialLinkButton_(new MLHyperlinkButton(this)),
      updateAvailableTextField_(new QLabel(this)), updateButton_(new MLRoundButton(this)) {
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, ThemeColors::themeBackgroundColor());
    setPalette(background);

    iconView_->setPixmap(env_.images.drawing("k_lock_blue", kIconSize, devicePixelRatioF()));
    iconView_->setFixedSize(kIconSize, kIconSize);
    versionLabel_->setFont(ThemeFonts::themeBoldFontSize(18));
    setTextColor(*versionLabel_, ThemeColors::themeTextBlackColor());
    rightTextField_->setWordWrap(true);
    rightTextField_->setFont(ThemeFonts::themeFontSize(12));
    setTextColor(*rightTextField_, ThemeColors::themeTextGrayColor());
    updateAvailableTextField_->setFixedWidth(kUpdateLineWidth);
    updateAvailableTextField_->setWordWrap(false);
    updateButton_->setFixedSize(120, 30);

    auto* button = new QHBoxLayout;
    button->setContentsMargins(0, 6, 0, 0);
    button->addWidget(updateButton_);
    button->addStretch();
    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    texts->addStretch();
    texts->addWidget(versionLabel_);
    texts->addWidget(rightTextField_);
    texts->addWidget(updateAvailableTextField_);
    texts->addLayout(button);
    texts->addStretch();

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(24, 20, 28, 20);
    layout->setSpacing(20);
    layout->addWidget(iconView_, 0, Qt::AlignVCenter);
    layout->addLayout(texts);

    setupUIIfNeeded();
    // This has to follow setupUIIfNeeded(), which fills updates_. The observer refreshes the
    // update line when an online version arrives while the view is open.
    if (updates_)
        onlineVersionObserver_ =
            updates_->localCenter.addObserver(kMLNotificationNameDidGetOnlineVersion,
                                              [this](const Notification&) { loadInitialState(); });
}

MLAboutViewController::~MLAboutViewController() {
    // The observer's callback holds a plain this, so it must be gone before the view is. The id is
    // set only when updates_ exists, which makes the dereference valid.
    if (onlineVersionObserver_)
        updates_->localCenter.removeObserver(*onlineVersionObserver_);
    if (progressWC_)
        progressWC_->dismiss();
    RVLogTagDebug(kRVLogTagMonitor, "MLAboutViewController dealloc");
}

void MLAboutViewController::setupUIIfNeeded() {
    // The first use of the version manager when the application did not start it at launch.
    if (env_.updates)
        updates_.emplace(env_.updates());
    // With update services the version manager's own version is shown; env_.version is used only
    // without them.
    const std::string version =
        updates_ ? updates_->versionManager.currentVersion().sanitized() : env_.version;
    versionLabel_->setText(QStringLiteral("Moorline %1").arg(QString::fromStdString(version)));
    rightTextField_->setText(QString::fromStdString(env_.strings.localizedStringAtKey("ML031")));
    findTextField_->hide();
    officialLinkButton_->hide();
    loadInitialState();
}

void MLAboutViewController::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    loadInitialState();
}

// All three must hold: update services, a settings object and the switch turned on. A true result
// therefore also tells the caller that updates_ may be dereferenced.
bool MLAboutViewController::updatesEnabled() const {
    return updates_ && env_.settings && env_.settings->boolForKey(kUserDefaultsKeyIsUpgradeEnable);
}

QString MLAboutViewController::updateLineText(const QString& localized, const std::string& version,
                                              const QFont& font, int width) {
    // The placeholder is filled in before measuring, so the width is that of the real version
    // number. With a width of 240, a text 232 pixels wide counts as 242 and is broken, while one
    // of 230 just fits. The label does not wrap by itself, so this inserted line break is what
    // gives it a second line.
    QString text = localized;
    text.replace(QStringLiteral("xx.xx.xx"), QString::fromStdString(version));
    if (QFontMetrics(font).horizontalAdvance(text) + 10 > width)
        text.replace(QStringLiteral("Moorline"), QStringLiteral("\nMoorline"));
    return text;
}

// Brings the update line and the button in step with the settings and the version manager. It can
// be repeated at any time: it runs at setup, on a resize, when an online version arrives and after
// a check by hand.
void MLAboutViewController::loadInitialState() {
    if (env_.settings)
        env_.settings->reload();
    if (!updatesEnabled()) {
        updateAvailableTextField_->hide();
        updateButton_->hide();
        return;
    }
    const QFont font = ThemeFonts::themeBoldFontSize(13);
    updateAvailableTextField_->setFont(font);
    setTextColor(*updateAvailableTextField_, ThemeColors::themeBlueColor());
    const MLVersionManager& manager = updates_->versionManager;
    // Without an online version the label keeps its previous text; whether it is seen is decided
    // separately below.
    if (const auto& online = manager.onlineVersion())
        updateAvailableTextField_->setText(
            updateLineText(QString::fromStdString(env_.strings.localizedStringAtKey("ML026")),
                           online->sanitized(), font, updateAvailableTextField_->width()));
    updateAvailableTextField_->setVisible(manager.appUpdateAvailable());
    updateButton_->show();
    updateButton_->setLocalizedKey(kUpdateKey);
    // The button is a child of this view, so its action can hold a plain this.
    updateButton_->setAction([this](MLButton&) { updateButtonAction(); });
}

// More than a query: when there is no connection it shows a modal alert before returning false.
// The view may be gone by then, so neither this method nor its callers touch a member after that.
// Needs updates_.
bool MLAboutViewController::networkReachable() {
    if (updates_->versionManager.reachability().isReachable())
        return true;
    showOK(env_.strings.localizedStringAtKey("ML028"));
    RVLogWarn("ML028");
    return false;
}

// Counts characters since the last space or newline and puts a break before the one that would
// make the run longer than 20. A run of 45 characters gets breaks before its 21st and 41st,
// leaving pieces of 20, 20 and 5.
std::string MLAboutViewController::alertMessage(const std::string& text) {
    constexpr int kRun = 20;
    constexpr std::string_view kZeroWidthSpace = "\xE2\x80\x8B";
    std::string out;
    int run = 0;
    for (std::size_t i = 0; i < text.size();) {
        // Stepping by whole UTF-8 sequences keeps a break from splitting a character. The minimum
        // of 1 makes the loop advance even if the length comes back as 0.
        const std::size_t length = std::max<std::size_t>(1, Utf8Text::sequenceLength(text, i));
        if (text[i] == ' ' || text[i] == '\n')
            run = 0;
        else if (++run > kRun) {
            out += kZeroWidthSpace;
            // The character about to be appended is the first of the new run.
            run = 1;
        }
        out.append(text, i, length);
        i += length;
    }
    return out;
}

// Returns only when the alert has been closed. A caller that goes on to use members must first
// check that the view still exists.
void MLAboutViewController::showOK(const std::string& message) {
    MLAlertViewController::showWithOKButtonAlertTitle(env_.strings.localizedStringAtKey(kUpdateKey),
                                                      alertMessage(message), nullptr);
}

// Blocks clicks and dims the title to half opacity, or undoes both; the colour itself is kept.
// Each way out of a version check has to call this with false, or the button stays blocked.
void MLAboutViewController::setButtonWaiting(bool waiting) {
    updateButton_->setUserInteractiveEnabled(!waiting);
    QPalette palette = updateButton_->textField().palette();
    QColor color = palette.color(QPalette::WindowText);
    color.setAlphaF(waiting ? 0.5f : 1.0f);
    palette.setColor(QPalette::WindowText, color);
    updateButton_->textField().setPalette(palette);
}

void MLAboutViewController::updateButtonAction() {
    // One download at a time: its progress window is up.
    if (!updates_ || progressWC_)
        return;
    if (!networkReachable())
        return;
    MLVersionManager& manager = updates_->versionManager;
    const std::string question = env_.strings.localizedStringAtKey("ML027");
    const std::string title = env_.strings.localizedStringAtKey(kUpdateKey);
    QPointer<MLAboutViewController> self(this);
    // A newer version is already known, so the server is not asked again. A missing download path
    // becomes an empty string, for which tryUpdateAtPath() picks the standard package.
    if (manager.appUpdateAvailable()) {
        const std::string url = manager.appDownloadPath().value_or("");
        MLAlertViewController::showWithYesNoButtonAlertTitle(
            title, question, [self, url](MLAlertViewController&, bool yes) {
                if (yes && self)
                    self->tryUpdateAtPath(url);
            });
        return;
    }

    // The button stays blocked across both asynchronous steps, the server's answer and the
    // handling of that answer, so a second check cannot be started by a click in between.
    setButtonWaiting(true);
    manager.network().checkVersionCompleteBlock([self](const VersionCheck& check) {
        if (!self)
            return;
        // No answer from the server is not "up to date": say what happened.
        if (check.error || check.notReached) {
            self->setButtonWaiting(false);
            self->showOK(check.error ? *check.error : *check.notReached);
            return;
        }
        // The check ends when a newer database it found is in place or has been refused.
        const std::string url = check.answer.appURL.value_or("");
        // The view is tested again in the inner block, since it may have been closed while the
        // answer was being taken.
        self->updates_->versionManager.takeAnswer(
            check.answer, [self, url](const std::optional<std::string>& databaseProblem) {
                if (self)
                    self->checkEnded(url, databaseProblem);
            });
    });
}

void MLAboutViewController::checkEnded(const std::string& packageURL,
                                       const std::optional<std::string>& databaseProblem) {
    setButtonWaiting(false);
    // Alerts are modal: the window may have closed when one returns.
    QPointer<MLAboutViewController> self(this);
    // A database problem does not end the matter: a newer suite is still offered after the alert.
    // Only the "up to date" message is held back.
    if (databaseProblem)
        showOK(*databaseProblem);
    if (!self)
        return;
    if (updates_->versionManager.appUpdateAvailable()) {
        MLAlertViewController::showWithYesNoButtonAlertTitle(
            env_.strings.localizedStringAtKey(kUpdateKey),
            env_.strings.localizedStringAtKey("ML027"),
            [self, packageURL](MLAlertViewController&, bool yes) {
                if (yes && self)
                    self->tryUpdateAtPath(packageURL);
            });
    } else if (!databaseProblem) {
        showOK(env_.strings.localizedStringAtKey("ML040"));
    }
    // The alerts above are modal too, so the pointer needs a second test before the update line is
    // refreshed.
    if (self)
        loadInitialState();
}

// Starts the download; an empty url stands for the standard package. Needs updates_, which
// networkReachable() already dereferences.
void MLAboutViewController::tryUpdateAtPath(const std::string& url) {
    if (!networkReachable())
        return;
    RVLogWarn("Connected");
    UpdateServerClient& network = updates_->versionManager.network();
    // A progress window that is already up is reused. Its block first stops the download if the
    // user cancelled, which works even when the view is gone, and then lets go of the window.
    if (!progressWC_) {
        progressWC_ = std::make_unique<MLProgressWindowController>();
        QPointer<MLAboutViewController> self(this);
        progressWC_->showWithComplete(
            [self, &network](MLProgressWindowController&, bool cancelled) {
                if (cancelled)
                    network.cancelDownload();
                if (self)
                    self->releaseProgressWindow();
            });
    }
    // A version file that names no package: the server's standard package name.
    const std::string source = url.empty() ? network.address().downloadPath() : url;
    QPointer<MLAboutViewController> self(this);
    network.downloadFromURL(
        source, std::nullopt,
        [self](std::int64_t completed, std::int64_t total) {
            // Reports may still come in after the window was released, and a total of 0 would mean
            // a division by zero. 5 of 20 bytes set the progress to 0.25.
            if (self && self->progressWC_ && total > 0)
                self->progressWC_->setProgress(double(completed) / double(total));
        },
        [self](const DownloadResult& result) {
            if (self)
                self->downloadEnded(result);
        });
}

void MLAboutViewController::downloadEnded(const DownloadResult& result) {
    // The progress window stays on top of every window: it goes before an alert comes up.
    if (progressWC_)
        progressWC_->dismiss();
    // Resetting an already empty pointer does nothing, so this holds even if the window was
    // released before.
    releaseProgressWindow();
    if (result.error) {
        // A cancelled download ends without an alert; other errors show their description.
        if (result.error->code != DownloadResult::kCancelled)
            showOK(result.error->description);
        return;
    }
    RVLogDebug("download path: %s", result.filePath.c_str());
    std::string error;
    bool installed = true;
    // The suffix decides how the file is opened. Only the archive is removed here; a package that
    // was downloaded directly is left on disk.
    if (endsWith(result.filePath, ".zip")) {
        installed = unzipAndThenLaunchTheZipAtPath(result.filePath, &error);
        // The packages are unpacked elsewhere; a refused archive goes as well.
        result.removeFile();
    } else if (endsWith(result.filePath, MLPackageLauncher::kPackageSuffix)) {
        installed = launchThePKGAtPath(result.filePath, &error);
    }
    // A failed launch is reported through the log, with the text the launcher left in error.
    if (!installed)
        RVLogAlert("The downloaded package was not opened: %s", error.c_str());
}

// Besides destroying the window, this lets updateButtonAction() work again, as it returns early
// while the pointer is set.
void MLAboutViewController::releaseProgressWindow() {
    progressWC_.reset();
}

// Without update services this returns false and leaves error unchanged; the same holds for
// launchThePKGAtPath().
bool MLAboutViewController::unzipAndThenLaunchTheZipAtPath(const std::string& path,
                                                           std::string* error) {
    if (!updates_)
        return false;
    return MLPackageLauncher(updates_->workspace, updates_->installPaths)
        .unzipAndThenLaunchTheZipAtPath(path, error);
}

bool MLAboutViewController::launchThePKGAtPath(const std::string& path, std::string* error) {
    if (!updates_)
        return false;
    return MLPackageLauncher(updates_->workspace, updates_->installPaths)
        .launchThePKGAtPath(path, error);
}

} // namespace moorline
