#pragma once

#include "platform/StatusSource.h"

#include <chrono>
#include <string>

namespace moorline {

// Reads the running monitor's status object (StatusProperties) from the system bus
// (DBUS_SYSTEM_BUS_ADDRESS when set) with one GetAll call, and tells the ways that can fail
// apart: no bus, no monitor, a user the bus policy refuses.
class DbusStatusReader : public StatusSource {
public:
    explicit DbusStatusReader(std::string busName = "com.varnholt.process.moorline",
                              std::chrono::milliseconds timeout = std::chrono::seconds(5))
        : busName_(std::move(busName)), timeout_(timeout) {}

    std::optional<MonitorStatus> read(Failure* failure, std::string* reason) override;

private:
    std::string busName_;
    std::chrono::milliseconds timeout_;
};

} // namespace moorline
