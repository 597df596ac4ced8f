#pragma once

#include "platform/MonitorStatus.h"

#include <optional>
#include <string>

namespace moorline {

// Where a reader (moorlinectl) gets the running monitor's status from.
class StatusSource {
public:
    enum class Failure {
        None,
        NoBus,        // the system bus cannot be reached
        NotRunning,   // no monitor owns its name
        AccessDenied, // the bus refuses this user
        Other,        // anything else: the monitor did not answer as it should
    };

    virtual ~StatusSource() = default;
    // The status, or none with the kind of failure and a readable reason.
    virtual std::optional<MonitorStatus> read(Failure* failure, std::string* reason) = 0;
};

} // namespace moorline
