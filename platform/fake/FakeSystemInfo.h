#pragma once

#include "platform/SystemInfo.h"

namespace moorline {

// Fixed answers for tests and the simulator.
class FakeSystemInfo : public SystemInfo {
public:
    FakeSystemInfo(std::optional<std::string> host, std::optional<std::string> os)
        : host_(std::move(host)), os_(std::move(os)) {}

    std::optional<std::string> hostName() const override { return host_; }
    std::optional<std::string> operatingSystemName() const override { return os_; }
    void setHostName(std::optional<std::string> host) { host_ = std::move(host); }
    void setOperatingSystemName(std::optional<std::string> os) { os_ = std::move(os); }

private:
    std::optional<std::string> host_;
    std::optional<std::string> os_;
};

} // namespace moorline
