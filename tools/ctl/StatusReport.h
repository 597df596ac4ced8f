#pragma once

#include "common/Json.h"
#include "platform/MonitorStatus.h"

#include <string>

namespace moorline {

// The monitor's status as moorlinectl shows it to people: "status" in one screen, "dock" with
// the dock's devices or the reason none is recognised. Scripts get JSON.
class StatusReport {
public:
    static std::string statusText(const MonitorStatus& status);
    static std::string dockText(const MonitorStatus& status);
    // The dock part of the status: the dock (or null), why none, and what that depends on.
    static Json dockJson(const MonitorStatus& status);

    // A sentence on why no dock is recognised, for a reason of MonitorStatus.
    static std::string reasonText(const MonitorStatus& status);
    // "en0 down, en7 gets A4:83:E7:11:22:33" for an applied interface configuration.
    static std::string appliedText(const std::string& configuration);
};

} // namespace moorline
