#pragma once

#include "platform/UsbReturnCodes.h"

#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace moorline {

// The answer of one platform query: a value, or the failure code the query returned.
template <class T> struct RecordedValue {
    IOReturn status = kIOReturnSuccess;
    T value{};

    bool operator==(const RecordedValue&) const = default;
};

// The answer to one control request: its return code and the bytes delivered (also when it
// failed: "failed but all bytes delivered").
struct RecordedAnswer {
    IOReturn status = kIOReturnSuccess;
    std::vector<std::uint8_t> data;

    bool operator==(const RecordedAnswer&) const = default;
};

// A control request's setup fields. Without wLength the entry answers a request of any
// length with the leading bytes of its data, as a device answers GET_DESCRIPTOR.
struct RecordedRequestKey {
    std::uint8_t bmRequestType = 0;
    std::uint8_t bRequest = 0;
    std::uint16_t wValue = 0;
    std::uint16_t wIndex = 0;
    std::optional<std::uint16_t> wLength;

    auto operator<=>(const RecordedRequestKey&) const = default;

    // "80 06 0100 0000 0012" (or "80 06 0100 0000" without a length), lower-case hex.
    std::string text() const;
    static std::optional<RecordedRequestKey> fromText(std::string_view text);
};

// Everything the probe can ask of one device, as recorded.
struct RecordedDevice {
    std::string name;
    RecordedValue<std::uint32_t> locationID;
    RecordedValue<std::uint8_t> speed;
    RecordedValue<std::uint16_t> address;
    RecordedValue<std::uint32_t> portInfo;
    RecordedValue<std::uint8_t> numberOfConfigurations;
    RecordedValue<std::uint8_t> currentConfiguration;
    // The platform's copies of the configuration descriptors, by index.
    std::vector<RecordedAnswer> configurationDescriptors;
    std::map<RecordedRequestKey, RecordedAnswer> requests;
    IOReturn openStatus = kIOReturnSuccess;
    IOReturn suspendStatus = kIOReturnSuccess;
    IOReturn closeStatus = kIOReturnSuccess;

    bool operator==(const RecordedDevice&) const = default;
};

// A recorded bus: its devices in enumeration order.
struct RecordedBus {
    static constexpr int kVersion = 1;

    int version = kVersion;
    std::vector<RecordedDevice> devices;

    bool operator==(const RecordedBus&) const = default;
};

} // namespace moorline
