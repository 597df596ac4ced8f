#pragma once

namespace moorline {

// Something the monitor's main loop services between ticks: it waits on fd() for events()
// for at most timeoutMs() (negative: no limit of its own), then calls process().
class PollSource {
public:
    virtual ~PollSource() = default;
    virtual int fd() const = 0;
    virtual short events() const = 0;
    virtual int timeoutMs() const = 0;
    virtual void process() = 0;
};

} // namespace moorline
