#include "monitor/eventlog/MLLogContext.h"

#include "monitor/eventlog/OperatingSystem.h"
#include "platform/linux/LinuxSystemInfo.h"

namespace moorline {

namespace {
const SystemInfo& linuxSystemInfo() {
    static const LinuxSystemInfo info;
    return info;
}
} // namespace

MLLogContext::MLLogContext() : systemInfo_(&linuxSystemInfo()) {}

MLLogContext& MLLogContext::sharedInstance() {
    static MLLogContext context;
    return context;
}

void MLLogContext::setSystemInfo(const SystemInfo& info) {
    std::lock_guard lock(mutex_);
    systemInfo_ = &info;
}

void MLLogContext::setUserNameSource(UserNameSource source) {
    std::lock_guard lock(mutex_);
    userName_ = std::move(source);
}

std::string MLLogContext::computerName() const {
    std::lock_guard lock(mutex_);
    return systemInfo_->hostName().value_or("");
}

std::string MLLogContext::userName() const {
    std::lock_guard lock(mutex_);
    return userName_ ? userName_() : std::string();
}

std::string MLLogContext::operatingSystemString() const {
    std::lock_guard lock(mutex_);
    return OperatingSystem::operatingSystemString(*systemInfo_);
}

} // namespace moorline
