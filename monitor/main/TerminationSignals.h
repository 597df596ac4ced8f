#pragma once

#include "platform/PollSource.h"

#include <functional>

namespace moorline {

// SIGTERM and SIGINT as events of the main loop: the signals are blocked and read from a
// signalfd, so the handler runs between ticks like any other event and may do real work
// (restore the network) instead of what a signal handler may do. Construct it before any other
// thread starts, so that every thread inherits the blocked mask.
class TerminationSignals : public PollSource {
public:
    explicit TerminationSignals(std::function<void(int signal)> onSignal);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    int fd() const override { return fd_; }
    short events() const override;
    int timeoutMs() const override { return -1; }
    void process() override;

private:
    std::function<void(int)> onSignal_;
    int fd_ = -1;
};

} // namespace moorline
