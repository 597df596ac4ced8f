#pragma once

#include "common/FileDescriptor.h"
#include "platform/PollSource.h"
#include "platform/Reachability.h"

#include <memory>
#include <optional>
#include <string>

namespace moorline {

// Reachability from rtnetlink: link and route dumps on request, and a socket subscribed to
// link and route changes that the owner's event loop services as a PollSource. The first report
// comes from the first process() after the notifier starts; later ones when the answer changes.
class NetlinkReachability : public Reachability, public PollSource {
public:
    NetlinkReachability() = default;

    bool isReachable() override;
    bool startNotifier(std::string* error = nullptr) override;
    NotificationCenter& notificationCenter() override { return center_; }

    int fd() const override { return events_.get(); }
    short events() const override;
    int timeoutMs() const override { return firstReportPending_ ? 0 : -1; }
    void process() override;

    // The answer of one fresh pair of dumps; none when the kernel could not be asked.
    static std::optional<bool> query(std::string* error = nullptr);

private:
    FileDescriptor events_;
    NotificationCenter center_;
    bool firstReportPending_ = false;
    bool lastReported_ = false;
};

} // namespace moorline
