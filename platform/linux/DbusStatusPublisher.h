#pragma once

#include "platform/StatusPublisher.h"

#include <memory>
#include <string>

namespace sdbus {
class IConnection;
class IObject;
} // namespace sdbus

namespace moorline {

// The monitor's status as a read-only object on the bus (StatusProperties): readers Get or
// GetAll its properties and receive PropertiesChanged for the ones a publication changed. It
// has no methods and no writable property. The bus policy lets root and the group moorline
// read it.
//
// The object lives on the connection that owns the monitor's name, whose owner services it
// (the main loop), so readers find it at the monitor's name; publish() runs on that thread.
class DbusStatusPublisher : public StatusPublisher {
public:
    // Registers the object on connection, or nullptr with the reason in error.
    static std::unique_ptr<DbusStatusPublisher> create(sdbus::IConnection& connection,
                                                       std::string* error = nullptr);
    ~DbusStatusPublisher() override;
    DbusStatusPublisher(const DbusStatusPublisher&) = delete;
    DbusStatusPublisher& operator=(const DbusStatusPublisher&) = delete;

    void publish(const MonitorStatus& status) override;

private:
    DbusStatusPublisher() = default;

    std::unique_ptr<sdbus::IObject> object_;
    MonitorStatus status_;
};

} // namespace moorline
