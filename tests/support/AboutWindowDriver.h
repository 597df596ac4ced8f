#pragma once

#include "menubar/app/MLAboutViewController.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace moorline {
class MLAboutWindowController;
}

namespace moorline::test {

// The environment of a test program that shows the tray program's windows: the offscreen
// platform and English texts whatever the machine's locale. Before the QApplication is made.
void useOffscreenEnglishSession();

// Answers the tray program's alerts as they come up, as a user clicks them. Each is noted as
// "title | message" (without the break opportunities the alert adds to long runs), with whether
// a progress window was still on screen with it: that window stays on top of everything, so an
// alert under it cannot be seen. An alert may come up later, once the network has answered: each
// is waited for up to the limit.
class AlertAnswerer {
public:
    explicit AlertAnswerer(std::chrono::milliseconds limit = std::chrono::seconds(30))
        : limit_(limit) {}

    // true clicks the second button (Yes), false the first (No, OK).
    void answer(std::deque<bool> clicks);
    // Every click given (or given up waiting).
    bool done() const { return pending_.empty(); }

    std::vector<std::string> alerts;
    std::vector<bool> progressShownWithAlert;

private:
    void answerNext();

    std::chrono::milliseconds limit_;
    std::deque<bool> pending_;
    QElapsedTimer waited_;
    QPointer<QWidget> answered_; // the last alert clicked, until it has gone
    // Receiver of the waiting timers: they stop with the answerer.
    std::unique_ptr<QObject> context_ = std::make_unique<QObject>();
};

// The about window, shown and active, on the update services of an environment, with its update
// button clicked as a user clicks it.
class AboutWindowDriver {
public:
    AboutWindowDriver();
    ~AboutWindowDriver();

    MLAboutViewController& open(MLAboutViewController::Environment environment);
    void close();
    MLAboutViewController& view() const;
    // Clicks the update button; the alerts it brings up get the answers.
    void clickUpdate(std::deque<bool> answers = {});

    AlertAnswerer answerer;

private:
    std::unique_ptr<MLAboutWindowController> window_;
};

} // namespace moorline::test
