/*
 * Drives the about window with real mouse clicks and answers the modal alerts they bring up.
 * clickUpdate queues the answers before it clicks, because an alert may run its own event loop
 * inside the click, where only timers and events still get a turn. Those timers look for the
 * active modal window, note its texts and click one button for each queued answer. open has to
 * come before view and clickUpdate, which use the window without checking for it.
 */
#include "tests/support/AboutWindowDriver.h"

#include "menubar/app/MLAboutWindowController.h"
#include "menubar/app/MLAlertButton.h"
#include "menubar/app/MLProgressWindow.h"
#include "menubar/app/MLRoundButton.h"
#include "menubar/app/MLTextField.h"
#include "menubar/app/MLWindow.h"
#include "tests/support/WidgetLookup.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace moorline::test {

namespace {

// U+200B is the zero-width space; it is removed from a copy, so the label itself keeps its break
// opportunities.
std::string withoutBreakOpportunities(const QString& text) {
    QString shown = text;
    shown.remove(QChar(0x200B));
    return shown.toStdString();
}

} // namespace

void useOffscreenEnglishSession() {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("LANG", "en_US.UTF-8", 1);
    ::unsetenv("LANGUAGE");
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
}

void AlertAnswerer::answer(std::deque<bool> clicks) {
    pending_ = std::move(clicks);
    waited_.start();
    QTimer::singleShot(0, context_.get(), [this] { answerNext(); });
}

void AlertAnswerer::answerNext() {
    if (pending_.empty())
        return;
    auto* alert = dynamic_cast<MLWindow*>(QApplication::activeModalWidget());
    // A clicked alert can stay the active modal widget for a while, and the comparison keeps it
    // from using up a second answer. answered_ turns null once that alert is destroyed, so a new
    // alert at the same address still counts as new.
    if (!alert || alert == answered_) {
        // The time runs from answer() or from the last alert found, so each alert gets the full
        // limit. Giving up empties the queue, which makes done() true; only the recorded failure
        // tells the two endings apart.
        if (waited_.elapsed() > limit_.count()) {
            ADD_FAILURE() << "no alert came up";
            pending_.clear();
            return;
        }
        QTimer::singleShot(10, context_.get(), [this] { answerNext(); });
        return;
    }
    answered_ = alert;
    const auto fields = widgetsOf<MLTextField>(*alert);
    alerts.push_back(withoutBreakOpportunities(fields.at(0)->text()) + " | " +
                     withoutBreakOpportunities(fields.at(1)->text()));
    const auto windows = QApplication::topLevelWidgets();
    progressShownWithAlert.push_back(std::any_of(windows.begin(), windows.end(), [](auto* w) {
        return dynamic_cast<MLProgressWindow*>(w) && w->isVisible();
    }));
    const bool second = pending_.front();
    pending_.pop_front();
    // The next alert comes up inside this one's modal run or after it.
    if (!pending_.empty()) {
        // Must be set up before the click below, which may not return until the next alert has
        // been answered. The timer can already fire during the wait for activation; it then finds
        // answered_ and tries again 10 ms later.
        waited_.start();
        QTimer::singleShot(0, context_.get(), [this] { answerNext(); });
    }
    alert->activateWindow();
    if (!QTest::qWaitForWindowActive(alert)) {
        ADD_FAILURE() << "the alert did not become active";
        pending_.clear();
        QCoreApplication::exit(1); // ends the modal run
        return;
    }
    QTest::mouseClick(widgetsOf<MLAlertButton>(*alert).at(second ? 1 : 0), Qt::LeftButton);
}

AboutWindowDriver::AboutWindowDriver() = default;

AboutWindowDriver::~AboutWindowDriver() {
    close();
}

MLAboutViewController& AboutWindowDriver::open(MLAboutViewController::Environment environment) {
    window_ = std::make_unique<MLAboutWindowController>(std::move(environment));
    window_->show();
    window_->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    // The button takes the next click at once instead of half a second later.
    view().updateButton().setScheduler(
        [](auto, const std::function<void()>& reArm) { QTimer::singleShot(0, reArm); });
    return view();
}

void AboutWindowDriver::close() {
    window_.reset();
}

MLAboutViewController& AboutWindowDriver::view() const {
    return window_->contentViewController();
}

void AboutWindowDriver::clickUpdate(std::deque<bool> answers) {
    window_->activateWindow();
    // On failure this returns at once, with no answers queued and nothing clicked.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    if (!answers.empty())
        answerer.answer(std::move(answers));
    QTest::mouseClick(&view().updateButton(), Qt::LeftButton);
}

} // namespace moorline::test
