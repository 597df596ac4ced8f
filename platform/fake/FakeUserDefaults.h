#pragma once

#include "platform/UserDefaults.h"

#include <map>

namespace moorline {

// User defaults held in memory.
class FakeUserDefaults : public UserDefaults {
public:
    bool boolForKey(const std::string& key) const override {
        const auto it = values.find(key);
        return it != values.end() && it->second;
    }
    void setBool(bool value, const std::string& key) override { values[key] = value; }

    std::map<std::string, bool> values;
};

} // namespace moorline
