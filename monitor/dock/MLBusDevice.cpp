/*
 * Derives facts about a USB device from labelled description texts, which two parsers reduce to a
 * number or a string, and from the location ID, whose 4-bit port fields give depth, port and
 * parentage. Depth and parentage read those fields through the same helper, so they agree on what
 * a tier is. The rest compares two records and prints one as text.
 */
#include "monitor/dock/MLBusDevice.h"

#include "common/TextNumbers.h"

#include <algorithm>
#include <climits>
#include <cstdio>

namespace moorline {

namespace {

constexpr unsigned kMaxLevels = 5;

unsigned nibbleAtLevel(std::uint32_t location, unsigned level) { // level 1 = bits 20-23
    return (location >> (24 - 4 * level)) & 0xF;
}

std::string removeAll(std::string text, const std::string& key) {
    // An empty key would be found at once without moving start, so the loop below would never end.
    if (key.empty())
        return text;
    std::string out;
    out.reserve(text.size());
    size_t start = 0;
    for (size_t hit; (hit = text.find(key, start)) != std::string::npos; start = hit + key.size())
        out.append(text, start, hit - start);
    out.append(text, start, std::string::npos);
    return out;
}

const char* orNull(const std::optional<std::string>& text) {
    return text ? text->c_str() : "(null)";
}

} // namespace

std::uint8_t MLBusDevice::intFromDescription(const std::string& text, const std::string& key) {
    // Read as a C int (saturating), then truncated to the 8 bits of a class code.
    const auto value =
        std::clamp<std::int64_t>(leadingInteger(removeAll(text, key)), INT_MIN, INT_MAX);
    // Only the low byte stays: 300 (0x12C) becomes 44 (0x2C), and -1 becomes 255.
    return static_cast<std::uint8_t>(value & 0xFF);
}

std::optional<std::string> MLBusDevice::stringFromDescription(const std::string& text,
                                                              const std::string& key) {
    const std::string rest = removeAll(text, key);
    // A quote or a backslash may open or close the value; without a closing one it runs to the end
    // of the text.
    const size_t first = rest.find_first_of("\"\\");
    if (first == std::string::npos)
        return std::nullopt;
    const size_t second = rest.find_first_of("\"\\", first + 1);
    return rest.substr(first + 1,
                       second == std::string::npos ? std::string::npos : second - first - 1);
}

unsigned MLBusDevice::levelOfLocation(std::uint32_t location) {
    unsigned level = 0;
    // Counting stops at the first zero nibble: 0x14230000 has ports 2 and 3 and then 0, so its
    // level is 2.
    while (level < kMaxLevels && nibbleAtLevel(location, level + 1) != 0)
        ++level;
    return level;
}

unsigned MLBusDevice::portOfLocation(std::uint32_t location) {
    // The smallest shift (a multiple of 4) that pushes every port nibble out of the word marks
    // the last non-zero nibble.
    unsigned shift = 4;
    // For 0x14230000 the loop stops at a shift of 16, and the low nibble of 0x1423 is port 3. The
    // limit keeps the shift below the word width, where C++ leaves it undefined.
    while (shift < 32 && (location << shift) != 0)
        shift += 4;
    return (location >> (32 - shift)) & 0xF;
}

bool MLBusDevice::hasChild(const MLBusDevice& other) const {
    const unsigned myLevel = level();
    // Only port nibbles are compared, not the bus byte: 0x14200000 has 0x14230000 as a child, and
    // 0x15230000 too.
    if (other.level() != myLevel + 1)
        return false;
    for (unsigned l = 1; l <= myLevel; ++l) {
        if (nibbleAtLevel(location_, l) != nibbleAtLevel(other.location_, l))
            return false;
    }
    return true;
}

std::string MLBusDevice::description() const {
    std::string text;
    char line[512];
    auto classLines = [&](const char* what, const MLBusClass& c) {
        std::snprintf(line, sizeof line, "%s class: %d %s\n", what, c.classNumber(),
                      orNull(c.className()));
        text += line;
        std::snprintf(line, sizeof line, "%s subclass: %d %s\n", what, c.subclassNumber(),
                      orNull(c.subclassName()));
        text += line;
        std::snprintf(line, sizeof line, "%s protocol: %d %s\n", what, c.protocolNumber(),
                      orNull(c.protocolName()));
        text += line;
    };
    classLines("interface", interfaceClass_);
    classLines("device", deviceClass_);
    std::snprintf(line, sizeof line, "vendor: 0x%04x\nproduct: 0x%04x\nlocation: 0x%08x\n", vendor_,
                  product_, location_);
    text += line;
    text += "product name: " + std::string(orNull(productName_)) + "\n";
    text += "serial number: " + std::string(orNull(serialNumber_)) + "\n";
    text += "manufacturer: " + std::string(orNull(manufacturer_)) + "\n";
    return text;
}

// The station link is left out, so a matched and an unmatched record of the same device compare
// equal; two unset strings are equal as well.
bool MLBusDevice::isEqualToDevice(const MLBusDevice* other) const {
    return other && deviceClass_ == other->deviceClass_ &&
           interfaceClass_ == other->interfaceClass_ && vendor_ == other->vendor_ &&
           product_ == other->product_ && location_ == other->location_ &&
           productName_ == other->productName_ && serialNumber_ == other->serialNumber_ &&
           manufacturer_ == other->manufacturer_;
}

} // namespace moorline
