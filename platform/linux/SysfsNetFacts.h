#pragma once

#include "platform/linux/LinkFacts.h"

#include <string>

namespace moorline {

// Reads what sysfs knows about the device behind a network link: whether there is one,
// whether it is wireless, and whether it hangs off USB (with the USB product string).
class SysfsNetFacts {
public:
    explicit SysfsNetFacts(std::string netRoot = "/sys/class/net") : netRoot_(std::move(netRoot)) {}
    DeviceFacts facts(const std::string& kernelName) const;

private:
    std::string netRoot_;
};

} // namespace moorline
