#include "common/ConfigReader.h"
#include "common/Configuration.h"
#include "common/DottedQuad.h"
#include "common/Interface.h"
#include "common/MLMacAddress.h"
#include "common/MLPaths.h"
#include "platform/fake/FakeStandardDirectories.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <limits>

using namespace moorline;

TEST(MLMacAddress, Forms) {
    struct Case {
        std::optional<std::string> raw;
        std::optional<std::string> sanitized;
        std::string colon, dash;
        bool valid;
    } cases[] = {
        {"ac:de:48:00:11:22", "ACDE48001122", "AC:DE:48:00:11:22", "AC-DE-48-00-11-22", true},
        {"AC-DE-48-00-11-22", "ACDE48001122", "AC:DE:48:00:11:22", "AC-DE-48-00-11-22", true},
        {"acde48001122", "ACDE48001122", "AC:DE:48:00:11:22", "AC-DE-48-00-11-22", true},
        {"abc", "ABC", "AB:C", "AB-C", false},
        {"xyz:-", "", "", "", false},
        {"", "", "", "", false},
        {"ac:de:48:00:11:22:33",
         "ACDE48001122"
         "33",
         "AC:DE:48:00:11:22:33", "AC-DE-48-00-11-22-33", false},
        {std::nullopt, std::nullopt, "", "", false},
    };
    for (const auto& c : cases) {
        const MLMacAddress mac(c.raw);
        const std::string label = c.raw.value_or("<none>");
        EXPECT_EQ(mac.sanitized(), c.sanitized) << label;
        EXPECT_EQ(mac.commaFormat(), c.colon) << label;
        EXPECT_EQ(mac.dashedFormat(), c.dash) << label;
        EXPECT_EQ(mac.description(), c.colon) << label;
        EXPECT_EQ(mac.isValid(), c.valid) << label;
    }
    EXPECT_EQ(MLMacAddress("a1b2").formatWith("::"), "A1::B2");
}

TEST(MLMacAddress, Equality) {
    const MLMacAddress a("ac:de:48:00:11:22"), b("ACDE48001122"), c("ac:de:48:00:11:23");
    EXPECT_EQ(a, b);
    EXPECT_FALSE(a == c);
    EXPECT_FALSE(a.isEqualToMacAddress(nullptr));
    const MLMacAddress empty(""), separators("::-"), none;
    EXPECT_EQ(empty, separators);
    EXPECT_FALSE(empty == none);
    EXPECT_FALSE(none == none) << "an address without text equals nothing";
}

TEST(Interface, IndexCounterAndEquality) {
    const std::pair<std::string, std::int64_t> indexes[] = {
        {"en0", 0},
        {"en5", 5},
        {"en12", 12},
        {"enx", 0},
        {"bridge0", std::numeric_limits<std::int64_t>::max()},
        {"awdl0", std::numeric_limits<std::int64_t>::max()},
    };
    for (const auto& [name, index] : indexes)
        EXPECT_EQ(Interface("", name).enIndex(), index) << name;

    Interface en7("ac:de:48:00:11:22", "en7");
    EXPECT_TRUE(en7.hasOriginalMac());
    en7.setInactiveCount(7);
    EXPECT_EQ(en7.inactiveCount(), 5u);
    EXPECT_EQ(en7.shouldActive(), 0);
    en7.setInactiveCount(4);
    EXPECT_EQ(en7.shouldActive(), 1);
    EXPECT_EQ(en7.state(), 0u);

    en7.updateMac("11:22:33:44:55:66");
    EXPECT_FALSE(en7.hasOriginalMac());
    EXPECT_EQ(en7.hardMac().commaFormat(), "AC:DE:48:00:11:22");
    EXPECT_EQ(en7.description(), "[en7] Hard Mac: AC:DE:48:00:11:22, Soft Mac: 11:22:33:44:55:66");
    EXPECT_EQ(en7, Interface("00:00:00:00:00:01", "en7"));
    EXPECT_FALSE(en7 == Interface("ac:de:48:00:11:22", "en8"));
    EXPECT_FALSE(en7.isEqualToInterface(nullptr));
}

TEST(Configuration, EntriesAndConfigJson) {
    test::TempDir root;
    FakeStandardDirectories directories{root.path()};
    MLPaths paths{directories};

    Interface wifi("aa:bb:cc:dd:ee:ff", "en0");
    Interface dock("ac:de:48:00:11:22", "en7");
    dock.updateMac("aa:bb:cc:dd:ee:ff");
    Configuration config;
    config.setInterface(nullptr, true);
    EXPECT_EQ(config.configDictionary(), Json::object());
    config.setInterface(&wifi, false);
    config.setSpecifyMacForInterface(dock);
    ASSERT_TRUE(config.write(paths));
    const Json expected = {
        {"en0", {{"action", "down"}}},
        {"en7",
         {{"action", "specify"},
          {"hardMac", "AC:DE:48:00:11:22"},
          {"softMac", "AA:BB:CC:DD:EE:FF"}}},
    };
    EXPECT_EQ(ConfigReader(*paths.configFile()).read(), expected);

    config.setInterface(&wifi, true); // replaces the entry of the same name
    config.setOriginMacForInterface(dock);
    EXPECT_EQ(config.configDictionary()["en0"], Json({{"action", "up"}}));
    EXPECT_EQ(config.configDictionary()["en7"]["action"], "original");
    EXPECT_EQ(Configuration(config.configDictionary()), config);
    Interface reserved("", "version");
    config.setInterface(&reserved, true);
    EXPECT_FALSE(config.configDictionary().contains("version"));
}

TEST(DottedQuad, GroupsAreDecimalWhateverTheirLeadingZeros) {
    struct Case {
        const char* text;
        bool shape;
        std::optional<std::string> plain; // any number of digits
        bool controllerAccepts;           // at most three digits a group
    };
    const Case cases[] = {
        {"127.0.0.1", true, "127.0.0.1", true},
        {"127.0.0.010", true, "127.0.0.10", true},
        {"010.001.000.009", true, "10.1.0.9", true},
        {"127.0.0.0010", true, "127.0.0.10", false},
        {"255.255.255.255", true, "255.255.255.255", true},
        {"10.0.0.256", true, std::nullopt, false},
        {"10.0.0.99999999999999999999", true, std::nullopt, false},
        {"10.0.0", false, std::nullopt, false},
        {"10.0.0.1.", false, std::nullopt, false},
        {"10..0.1", false, std::nullopt, false},
        {"0x7f.0.0.1", false, std::nullopt, false},
        {"log.example.org", false, std::nullopt, false},
        {" 10.0.0.1", false, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DottedQuad::hasShape(c.text), c.shape);
        EXPECT_EQ(DottedQuad::normalized(c.text), c.plain);
        EXPECT_EQ(DottedQuad::normalized(c.text, 3).has_value(), c.controllerAccepts);
    }
}
