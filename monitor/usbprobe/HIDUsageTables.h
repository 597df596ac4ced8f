#pragma once

#include <cstdint>
#include <string>

namespace moorline {

// Names from the published HID usage tables, as the parsed report descriptor shows them.
class HIDUsageTables {
public:
    // "Generic Desktop", "Vendor defined 3", or the page number in decimal.
    static std::string usagePageName(std::uint32_t page);
    // The usage's name on the Generic Desktop (1), PID (15) and Battery System (0x85) pages;
    // nullptr for other pages and for usages without a name.
    static const char* usageName(std::uint32_t page, std::uint32_t usage);
};

} // namespace moorline
