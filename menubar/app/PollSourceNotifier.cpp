#include "menubar/app/PollSourceNotifier.h"

#include "platform/PollSource.h"

#include <QAbstractEventDispatcher>
#include <QSocketNotifier>
#include <QTimer>

#include <poll.h>

namespace moorline {

void PollSourceNotifier::LaterDeleter::operator()(QSocketNotifier* notifier) const {
    // It may be the one whose signal is being handled: it goes once that is over, and is
    // silent until then, since its descriptor may be closed already.
    notifier->setEnabled(false);
    notifier->deleteLater();
}

PollSourceNotifier::PollSourceNotifier(PollSource& source)
    : source_(source), timer_(std::make_unique<QTimer>()) {
    timer_->setSingleShot(true);
    QObject::connect(timer_.get(), &QTimer::timeout, timer_.get(), [this] { process(); });
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        aboutToBlock_ = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock,
                                         timer_.get(), [this] { rearm(); });
    rearm();
}

PollSourceNotifier::~PollSourceNotifier() {
    QObject::disconnect(aboutToBlock_);
    // Not in a signal of theirs here, and perhaps no event loop left to delete them later.
    delete read_.release();
    delete write_.release();
}

void PollSourceNotifier::process() {
    source_.process();
    rearm();
}

void PollSourceNotifier::watch(int fd) {
    fd_ = fd;
    read_.reset();
    write_.reset();
    if (fd < 0)
        return;
    read_ = Notifier(new QSocketNotifier(fd, QSocketNotifier::Read));
    write_ = Notifier(new QSocketNotifier(fd, QSocketNotifier::Write));
    QObject::connect(read_.get(), &QSocketNotifier::activated, timer_.get(), [this] { process(); });
    QObject::connect(write_.get(), &QSocketNotifier::activated, timer_.get(),
                     [this] { process(); });
}

void PollSourceNotifier::rearm() {
    if (const int fd = source_.fd(); fd != fd_)
        watch(fd);
    const short events = source_.events();
    if (read_) {
        read_->setEnabled(true);
        write_->setEnabled((events & POLLOUT) != 0);
    }
    const int timeout = source_.timeoutMs();
    if (timeout < 0)
        timer_->stop();
    else if (!timer_->isActive() || timer_->remainingTime() > timeout)
        timer_->start(timeout);
}

} // namespace moorline
