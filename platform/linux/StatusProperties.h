#pragma once

#include "platform/MonitorStatus.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace sdbus {
class PropertyGetReply;
class Variant;
} // namespace sdbus

namespace moorline {

// The monitor's status as D-Bus properties: one read-only property per field of MonitorStatus,
// on the interface com.varnholt.Moorline.Status of the object /com/varnholt/Moorline/Status of
// the monitor's bus name. Publisher and reader both go by this one table.
struct StatusProperty {
    const char* name;
    std::string signature;
    std::function<void(sdbus::PropertyGetReply& reply, const MonitorStatus& status)> write;
    // Takes the value when it has this property's type; leaves status as it is otherwise.
    std::function<void(const sdbus::Variant& value, MonitorStatus& status)> read;
    std::function<bool(const MonitorStatus& a, const MonitorStatus& b)> same;
};

namespace StatusBus {
inline constexpr const char* kObjectPath = "/com/varnholt/Moorline/Status";
inline constexpr const char* kInterface = "com.varnholt.Moorline.Status";

const std::vector<StatusProperty>& properties();
// The status from the properties a reader got (unknown names are ignored, missing ones keep
// their defaults, so monitors and readers of other versions still understand each other).
MonitorStatus fromProperties(const std::map<std::string, sdbus::Variant>& values);
} // namespace StatusBus

} // namespace moorline
