#pragma once

#include "common/RVLog.h"
#include "platform/MonitorStatus.h"

#include <string>
#include <vector>

namespace moorline {

// The lines an administrator wants in the journal about the monitor's state: one when it
// starts, then one per change of the dock session and of what the applied interface
// configuration did (Wi-Fi taken down and brought up, an adapter's address cloned and
// restored). The log host's lines come from the upload client, which sees every attempt.
class StatusChangeLog {
public:
    struct Line {
        RVNotice priority;
        std::string text;
        bool operator==(const Line&) const = default;
    };

    // The monitor's start, with what it starts from.
    static Line startLine(const MonitorStatus& status);
    // What changed from before to after: the dock first (the network follows the session),
    // then Wi-Fi, then the addresses.
    static std::vector<Line> changes(const MonitorStatus& before, const MonitorStatus& after);
};

} // namespace moorline
