/*
 * Stores control request answers in a map keyed by the whole setup packet. keepsAnswerTo only
 * judges a request; find and keep do not call it, so the caller has to ask it first.
 */
#include "platform/linux/UsbConnectionCache.h"

namespace moorline {

namespace {

constexpr std::uint8_t kDeviceToHost = 0x80;
constexpr std::uint8_t kTypeMask = 0x60;
constexpr std::uint8_t kStandardType = 0x00;
// Class, device recipient: the hub class's GET_DESCRIPTOR. Class requests to an interface or
// an endpoint mean what their class says, whatever bRequest is.
constexpr std::uint8_t kClassDeviceIn = 0xA0;
constexpr std::uint8_t kGetDescriptor = 6;

std::uint64_t packed(const UsbSetup& setup) {
    // The five fields fill all 64 bits without overlap, so different setups never share a key: 80
    // 06 with wValue 0x0100, wIndex 0 and wLength 18 gives 0x8006010000000012.
    return static_cast<std::uint64_t>(setup.bmRequestType) << 56 |
           static_cast<std::uint64_t>(setup.bRequest) << 48 |
           static_cast<std::uint64_t>(setup.wValue) << 32 |
           static_cast<std::uint64_t>(setup.wIndex) << 16 | setup.wLength;
}

} // namespace

bool UsbConnectionCache::keepsAnswerTo(const UsbSetup& setup) {
    const bool standardIn =
        (setup.bmRequestType & kDeviceToHost) && (setup.bmRequestType & kTypeMask) == kStandardType;
    return setup.bRequest == kGetDescriptor &&
           (standardIn || setup.bmRequestType == kClassDeviceIn);
}

const UsbAnswer* UsbConnectionCache::find(const UsbSetup& setup) const {
    const auto found = answers_.find(packed(setup));
    return found == answers_.end() ? nullptr : &found->second;
}

const UsbAnswer& UsbConnectionCache::keep(const UsbSetup& setup, UsbAnswer answer) {
    // A second answer to the same setup replaces the first.
    return answers_.insert_or_assign(packed(setup), std::move(answer)).first->second;
}

} // namespace moorline
