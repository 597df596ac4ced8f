#include "tools/controller/ControllerOptions.h"

#include <gtest/gtest.h>

namespace moorline {
namespace {

using Options = std::map<std::string, std::string>;

TEST(ControllerOptionsParse, BothFormsMixed) {
    struct Case {
        std::vector<std::string> arguments;
        std::optional<Options> expected;
    };
    const std::vector<Case> cases{
        {{}, Options{}},
        {{"-IsAutoSwitchEnabled", "false", "-IsMacCloneEnabled", "true"},
         Options{{"IsAutoSwitchEnabled", "false"}, {"IsMacCloneEnabled", "true"}}},
        {{"--h=10.0.0.1", "--l=on"}, Options{{"h", "10.0.0.1"}, {"l", "on"}}},
        {{"--s=off", "-c", "off", "stray"}, Options{{"s", "off"}, {"c", "off"}}},
        // Only the piece up to a second "=" is the value; "--" goes, single dashes stay.
        {{"--l=on=off", "---x=1"}, Options{{"l", "on"}, {"-x", "1"}}},
        // "=" without "--" is the separate form, and every "-" leaves the name.
        {{"-l=x", "v", "-I-s-", "w"}, Options{{"l=x", "v"}, {"Is", "w"}}},
        // A later option of the same name wins, in either form and when spelled the same.
        {{"-l", "on", "--l=off"}, Options{{"l", "off"}}},
        {{"-l", "on", "-l", "off"}, Options{{"l", "off"}}},
        // A separate value that holds a dash is also read as an option.
        {{"-h", "-s", "on"}, Options{{"h", "-s"}, {"s", "on"}}},
        {{"--empty=", "--=x"}, Options{{"empty", ""}, {"", "x"}}},
        // A separate option without a value, known or not.
        {{"-l", "on", "-IsMacCloneEnabled"}, std::nullopt},
        {{"-unknown"}, std::nullopt},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const auto& a : c.arguments)
            shown += a + " ";
        SCOPED_TRACE(shown);
        EXPECT_EQ(ControllerOptions::parse(c.arguments), c.expected);
    }
}

TEST(ControllerOptionsValues, ExactWordsAndDottedQuads) {
    using Kind = ControllerOptions::Kind;
    const std::vector<std::tuple<Kind, std::string, bool>> cases{
        {Kind::OnOff, "on", true},          {Kind::OnOff, "off", true},
        {Kind::OnOff, "On", false},         {Kind::OnOff, "yes", false},
        {Kind::OnOff, "true", false},       {Kind::OnOff, "", false},
        {Kind::TrueFalse, "true", true},    {Kind::TrueFalse, "false", true},
        {Kind::TrueFalse, "True", false},   {Kind::TrueFalse, "on", false},
        {Kind::TrueFalse, "true ", false},  {Kind::Host, "192.168.1.10", true},
        {Kind::Host, "0.0.0.0", true},      {Kind::Host, "255.255.255.255", true},
        {Kind::Host, "001.02.3.004", true}, {Kind::Host, "10.0.0.256", false},
        {Kind::Host, "10.0.0", false},      {Kind::Host, "10.0.0.1.5", false},
        {Kind::Host, "10a0b0c1", false},    {Kind::Host, "10.0.0.", false},
        {Kind::Host, ".10.0.0", false},     {Kind::Host, "10..0.1", false},
        {Kind::Host, "1000.0.0.1", false},  {Kind::Host, "10.0.0.1 ", false},
        {Kind::Host, "-1.0.0.1", false},    {Kind::Host, "", false},
    };
    for (const auto& [kind, value, accepted] : cases) {
        SCOPED_TRACE(value);
        EXPECT_EQ(ControllerOptions::accepts(kind, value), accepted);
    }
}

} // namespace
} // namespace moorline
