#pragma once

#include "platform/ServiceManager.h"

#include <string>
#include <vector>

namespace moorline {

// Records every unload request.
class FakeServiceManager : public ServiceManager {
public:
    void unload(const std::string& plistPath) override { unloaded_.push_back(plistPath); }
    const std::vector<std::string>& unloaded() const { return unloaded_; }

private:
    std::vector<std::string> unloaded_;
};

} // namespace moorline
