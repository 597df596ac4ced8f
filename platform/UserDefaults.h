#pragma once

#include <string>

namespace moorline {

// A program's own user defaults: a few named booleans that belong to this program alone
// ("BusProbeAutoRefresh", "BusProbeSuspended"). An unset key reads as false.
class UserDefaults {
public:
    virtual ~UserDefaults() = default;
    virtual bool boolForKey(const std::string& key) const = 0;
    virtual void setBool(bool value, const std::string& key) = 0;
};

} // namespace moorline
