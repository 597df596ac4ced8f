#pragma once

#include "platform/MonitorStatus.h"

namespace moorline {

// Shows the monitor's status to other programs. The monitor publishes after every pass of its
// loop; a publisher tells its readers about what changed since the previous publication. It
// only shows: nothing a reader does reaches back into the monitor.
class StatusPublisher {
public:
    virtual ~StatusPublisher() = default;
    virtual void publish(const MonitorStatus& status) = 0;
};

} // namespace moorline
