#include "platform/linux/UsbConnectionCache.h"

#include <gtest/gtest.h>

namespace moorline {
namespace {

// Only descriptors are fixed for a connection; requests that read state go to the device.
TEST(UsbConnectionCache, KeepsOnlyDescriptorAnswers) {
    const std::pair<UsbSetup, bool> cases[] = {
        {{0x80, 6, 0x0302, 0x0409, 2}, true}, // string descriptor
        {{0x80, 6, 0x0F00, 0, 5}, true},      // BOS
        {{0x81, 6, 0x2200, 3, 52}, true},     // HID report descriptor of interface 3
        {{0xA0, 6, 0x2A00, 0, 12}, true},     // SuperSpeed hub descriptor
        {{0x80, 0, 0, 0, 2}, false},          // GET_STATUS
        {{0x80, 8, 0, 0, 1}, false},          // GET_CONFIGURATION
        {{0x81, 10, 0, 1, 1}, false},         // GET_INTERFACE
        {{0xA1, 6, 0x0100, 0, 7}, false},     // a class request to an interface
        {{0xA3, 0, 0, 1, 4}, false},          // hub GET_PORT_STATUS
        {{0xC0, 6, 0x0100, 0, 18}, false},    // vendor request numbered 6
        {{0x00, 7, 0x0100, 0, 18}, false},    // SET_DESCRIPTOR
    };
    for (const auto& [setup, kept] : cases) {
        EXPECT_EQ(UsbConnectionCache::keepsAnswerTo(setup), kept)
            << std::hex << int{setup.bmRequestType} << " " << int{setup.bRequest};
    }
}

TEST(UsbConnectionCache, AnswersAreKeptPerSetupAndLength) {
    UsbConnectionCache cache(UsbSysfsSnapshot{});
    cache.keep({0x80, 6, 0x0302, 0x0409, 2}, {kIOReturnSuccess, {0x14, 3}});
    cache.keep({0x80, 6, 0x0F00, 0, 5}, {kIOUSBPipeStalled, {}});

    ASSERT_NE(cache.find({0x80, 6, 0x0302, 0x0409, 2}), nullptr);
    EXPECT_EQ(*cache.find({0x80, 6, 0x0302, 0x0409, 2}), (UsbAnswer{kIOReturnSuccess, {0x14, 3}}));
    EXPECT_EQ(*cache.find({0x80, 6, 0x0F00, 0, 5}), (UsbAnswer{kIOUSBPipeStalled, {}}));
    EXPECT_EQ(cache.find({0x80, 6, 0x0302, 0x0409, 0x14}), nullptr);
    EXPECT_EQ(cache.find({0x80, 6, 0x0302, 0x0407, 2}), nullptr);
}

} // namespace
} // namespace moorline
