#include "monitor/main/TerminationSignals.h"

#include "common/RVLog.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace moorline {

namespace {

sigset_t terminationSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    return set;
}

} // namespace

TerminationSignals::TerminationSignals(std::function<void(int)> onSignal)
    : onSignal_(std::move(onSignal)) {
    const sigset_t set = terminationSet();
    if (::pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0) {
        RVLogAlert("Cannot block the termination signals: %s", std::strerror(errno));
        return;
    }
    fd_ = ::signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    if (fd_ < 0)
        RVLogAlert("Cannot read the termination signals: %s", std::strerror(errno));
}

TerminationSignals::~TerminationSignals() {
    if (fd_ >= 0)
        ::close(fd_);
    const sigset_t set = terminationSet();
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

short TerminationSignals::events() const {
    return POLLIN;
}

void TerminationSignals::process() {
    signalfd_siginfo info;
    while (::read(fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        if (onSignal_)
            onSignal_(static_cast<int>(info.ssi_signo));
    }
}

} // namespace moorline
