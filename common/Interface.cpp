#include "common/Interface.h"

#include "common/TextNumbers.h"

#include <algorithm>
#include <limits>

namespace moorline {

Interface::Interface(const std::string& mac, std::string name)
    : interfaceName_(std::move(name)), hardMac_(mac), softMac_(mac) {}

void Interface::setInactiveCount(std::uint64_t count) {
    inactiveCount_ = std::min<std::uint64_t>(count, 5);
}

std::int64_t Interface::enIndex() const {
    if (interfaceName_.rfind("en", 0) != 0)
        return std::numeric_limits<std::int64_t>::max();
    std::string rest;
    for (size_t i = 0; i < interfaceName_.size();) {
        if (interfaceName_.compare(i, 2, "en") == 0) {
            i += 2;
        } else {
            rest.push_back(interfaceName_[i]);
            ++i;
        }
    }
    return leadingInteger(rest);
}

std::string Interface::description() const {
    return "[" + interfaceName_ + "] Hard Mac: " + hardMac_.commaFormat() +
           ", Soft Mac: " + softMac_.commaFormat();
}

} // namespace moorline
