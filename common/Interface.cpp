#include "common/Interface.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace moorline {

namespace {

// The integer at the start of the text: blanks, an optional sign, then digits; 0 when there
// are none; saturated at the limits of 64 bits.
std::int64_t leadingInteger(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    std::uint64_t value = 0;
    const std::uint64_t limit = negative
                                    ? std::uint64_t(std::numeric_limits<std::int64_t>::max()) + 1
                                    : std::uint64_t(std::numeric_limits<std::int64_t>::max());
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = std::min<std::uint64_t>(value * 10 + std::uint64_t(text[i] - '0'), limit);
        if (value == limit)
            break;
    }
    if (negative)
        return value == limit ? std::numeric_limits<std::int64_t>::min()
                              : -static_cast<std::int64_t>(value);
    return static_cast<std::int64_t>(value);
}

} // namespace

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
