/*
 * Supplies inputs for USB probe tests and flattens or searches the node trees they produce. A
 * recorded bus comes from a file in the source tree through loadBus, while a single device can be
 * put together in memory with deviceAnswering, for which stringDescriptor makes string bytes. The
 * node helpers look one level deep only.
 */
#pragma once

#include "monitor/usbprobe/BusProbeDevice.h"
#include "monitor/usbprobe/BusProber.h"
#include "platform/replay/RecordedBusReader.h"
#include "platform/replay/ReplayUsbDevice.h"
#include "platform/replay/ReplayUsbHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace moorline::test {

inline std::string fixturePath(const std::string& relative) {
    return std::string(MOORLINE_SOURCE_DIR) + "/" + relative;
}

// A failed read marks the test as failed with the reader's message but does not stop it; the
// caller goes on with an empty bus.
inline RecordedBus loadBus(const std::string& relative) {
    std::string error;
    auto bus = RecordedBusReader::readFile(fixturePath(relative), &error);
    EXPECT_TRUE(bus.has_value()) << error;
    return bus.value_or(RecordedBus{});
}

// A device that answers GET_DESCRIPTOR of the given descriptors for any length (strings in
// language 0x0409).
inline RecordedDevice
deviceAnswering(std::vector<std::pair<std::uint16_t, std::vector<std::uint8_t>>> descriptors) {
    RecordedDevice device;
    // The high byte of value is the descriptor type: 0x0302 is of type 3, a string, and is keyed
    // with the language, while 0x0100 is keyed with 0.
    for (auto& [value, bytes] : descriptors)
        device.requests[RecordedRequestKey{
            0x80, 6, value, static_cast<std::uint16_t>((value >> 8) == 3 ? 0x0409 : 0),
            std::nullopt}] = RecordedAnswer{kIOReturnSuccess, std::move(bytes)};
    return device;
}

// The UTF-16 string descriptor of an ASCII text.
inline std::vector<std::uint8_t> stringDescriptor(const std::u16string& text) {
    // The first byte is the total length: two header bytes plus two per unit, so "AB" starts with
    // 6, 3. It is one byte wide, so the text may have at most 126 units.
    std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(2 + 2 * text.size()), 3};
    for (char16_t c : text) {
        bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    return bytes;
}

// Children of a node as "name=value" lines, for compact expectations.
inline std::vector<std::string> childLines(const OutlineViewNode& node) {
    std::vector<std::string> lines;
    for (const auto& child : node.children())
        lines.push_back(child.name() + "=" + child.value());
    return lines;
}

// Returns the first match, or null when no direct child has the name, so callers check before
// dereferencing.
inline const OutlineViewNode* findChild(const OutlineViewNode& node, const std::string& name) {
    for (const auto& child : node.children())
        if (child.name() == name)
            return &child;
    return nullptr;
}

class RecordingListener : public BusProberListener {
public:
    void busProberInformationDidChange(BusProber&) override { ++calls; }
    int calls = 0;
};

} // namespace moorline::test
