#pragma once

#include "platform/PollSource.h"

#include <functional>
#include <string_view>

namespace moorline {

// Kernel uevents of the DRM subsystem (a monitor plugged or unplugged, a mode change), as a
// poll source of the main loop. Where the socket cannot be opened the source stays idle; the
// detector still rescans on every tick.
class DrmChangeMonitor : public PollSource {
public:
    explicit DrmChangeMonitor(std::function<void()> onChange);
    ~DrmChangeMonitor() override;
    DrmChangeMonitor(const DrmChangeMonitor&) = delete;
    DrmChangeMonitor& operator=(const DrmChangeMonitor&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    int fd() const override { return fd_; }
    short events() const override;
    int timeoutMs() const override { return -1; }
    void process() override;

    // Whether one uevent message (NUL-separated "KEY=value" fields) concerns the DRM subsystem.
    static bool isDrmEvent(std::string_view message);

private:
    std::function<void()> onChange_;
    int fd_ = -1;
};

} // namespace moorline
