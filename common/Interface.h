#pragma once

#include "common/MLMacAddress.h"

#include <cstdint>
#include <string>

namespace moorline {

// One network interface: its BSD-style name, factory address, the address it carries or is
// meant to carry, and how many consecutive observations found its link inactive.
class Interface {
public:
    Interface(const std::string& mac, std::string name);

    const std::string& interfaceName() const { return interfaceName_; }
    const MLMacAddress& hardMac() const { return hardMac_; }
    const MLMacAddress& softMac() const { return softMac_; }
    void setHardMac(MLMacAddress mac) { hardMac_ = std::move(mac); }
    void setSoftMac(MLMacAddress mac) { softMac_ = std::move(mac); }
    void updateMac(const std::string& mac) { softMac_ = MLMacAddress(mac); }

    std::uint64_t inactiveCount() const { return inactiveCount_; }
    void setInactiveCount(std::uint64_t count); // stores at most 5
    std::uint64_t state() const { return state_; }
    void setState(std::uint64_t state) { state_ = state; }

    std::int64_t enIndex() const;
    int shouldActive() const { return inactiveCount_ < 5 ? 1 : 0; }
    bool hasOriginalMac() const { return softMac_ == hardMac_; }
    std::string description() const;

    // Same name: the same interface, whatever the addresses.
    bool isEqualToInterface(const Interface* other) const {
        return other && other->interfaceName_ == interfaceName_;
    }
    bool operator==(const Interface& other) const { return isEqualToInterface(&other); }

private:
    std::string interfaceName_;
    MLMacAddress hardMac_;
    MLMacAddress softMac_;
    std::uint64_t inactiveCount_ = 0;
    std::uint64_t state_ = 0;
};

} // namespace moorline
