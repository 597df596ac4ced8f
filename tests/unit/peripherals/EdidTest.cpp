#include "platform/linux/Edid.h"

#include "EdidTestData.h"

#include <gtest/gtest.h>

using namespace moorline;

TEST(Edid, DecodesIdentityAndDescriptors) {
    const auto bytes = test::makeEdid("DEL", 0xA0C5, 0x12345678, "DELL U2720Q");
    const EdidInfo info = decodeEdid(bytes);
    EXPECT_TRUE(info.valid);
    EXPECT_EQ(info.manufacturerID, 0x10AC); // "DEL"
    EXPECT_EQ(info.manufacturerLetters, "DEL");
    EXPECT_EQ(info.productCode, 0xA0C5);
    EXPECT_EQ(info.serialNumber, 0x12345678u);
    EXPECT_EQ(info.monitorName, "DELL U2720Q");
    EXPECT_EQ(info.serialText, "SN123");
}

TEST(Edid, ThirteenCharacterNameHasNoTerminator) {
    const auto info = decodeEdid(test::makeEdid("SAM", 1, 2, "ABCDEFGHIJKLM"));
    EXPECT_EQ(info.monitorName, "ABCDEFGHIJKLM");
}

TEST(Edid, TruncatedAndForeignBytes) {
    const auto full = test::makeEdid("DEL", 0xA0C5, 7, "NAME");
    struct Case {
        size_t length;
        bool valid;
        std::uint16_t product;
        std::string name;
    } cases[] = {
        {0, false, 0, ""},          {7, false, 0, ""},      {8, true, 0, ""},
        {11, true, 0, ""},          {12, true, 0xA0C5, ""}, {89, true, 0xA0C5, ""},
        {90, true, 0xA0C5, "NAME"},
    };
    for (const auto& c : cases) {
        const auto info = decodeEdid(std::span(full.data(), c.length));
        EXPECT_EQ(info.valid, c.valid) << c.length;
        EXPECT_EQ(info.productCode, c.product) << c.length;
        EXPECT_EQ(info.monitorName, c.name) << c.length;
    }
    std::vector<std::uint8_t> noHeader(full);
    noHeader[0] = 0x01;
    EXPECT_EQ(decodeEdid(noHeader), EdidInfo{});
}

TEST(Edid, ControlBytesInNamesAreDropped) {
    auto bytes = test::makeEdid("DEL", 1, 1, "AB");
    bytes[72 + 5] = 0x07; // bell
    bytes[72 + 6] = 'Z';
    EXPECT_EQ(decodeEdid(bytes).monitorName, "Z");
}
