#include "menubar/app/PollSourceNotifier.h"

#include "platform/PollSource.h"

#include <QAbstractEventDispatcher>
#include <QSocketNotifier>
#include <QTimer>

#include <poll.h>

namespace moorline {

PollSourceNotifier::PollSourceNotifier(PollSource& source)
    : source_(source), read_(std::make_unique<QSocketNotifier>(source.fd(), QSocketNotifier::Read)),
      write_(std::make_unique<QSocketNotifier>(source.fd(), QSocketNotifier::Write)),
      timer_(std::make_unique<QTimer>()) {
    timer_->setSingleShot(true);
    QObject::connect(read_.get(), &QSocketNotifier::activated, timer_.get(), [this] { process(); });
    QObject::connect(write_.get(), &QSocketNotifier::activated, timer_.get(),
                     [this] { process(); });
    QObject::connect(timer_.get(), &QTimer::timeout, timer_.get(), [this] { process(); });
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        aboutToBlock_ = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock,
                                         timer_.get(), [this] { rearm(); });
    rearm();
}

PollSourceNotifier::~PollSourceNotifier() {
    QObject::disconnect(aboutToBlock_);
}

void PollSourceNotifier::process() {
    source_.process();
    rearm();
}

void PollSourceNotifier::rearm() {
    const short events = source_.events();
    read_->setEnabled(true);
    write_->setEnabled((events & POLLOUT) != 0);
    const int timeout = source_.timeoutMs();
    if (timeout < 0)
        timer_->stop();
    else if (!timer_->isActive() || timer_->remainingTime() > timeout)
        timer_->start(timeout);
}

} // namespace moorline
