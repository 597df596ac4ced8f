// The status menu's state as it follows from the six settings, with the English texts.
#include "menubar/rules/StatusMenuState.h"
#include "common/MLConfigurationManager.h"
#include "common/MLPaths.h"
#include "common/RVCSVParser.h"
#include "common/RVLocalizedStringManager.h"
#include "common/SettingsKeys.h"
#include "menubar/rules/MenuSettings.h"
#include "menubar/rules/SettingsAccessAlert.h"
#include "platform/fake/FakeStandardDirectories.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>

namespace moorline {

std::ostream& operator<<(std::ostream& out, const StatusMenuState::Toggle& toggle) {
    return out << "{\"" << toggle.title << "\", usable " << toggle.usable << ", on " << toggle.on
               << "}";
}

namespace {

const RVLocalizedStringManager& english() {
    static const RVLocalizedStringManager manager(
        RVCSVParser::parseCSVFile(std::string(MOORLINE_SOURCE_DIR) +
                                  "/resources/strings/Moorline Localized String.csv"),
        "en");
    return manager;
}

using Toggle = StatusMenuState::Toggle;

TEST(StatusMenuState, FollowsTheSixSettings) {
    // Settings: auto switch, MAC clone, show auto switch, show MAC clone, show exit, dock.
    struct Case {
        const char* name;
        MenuSettings settings;
        Toggle autoSwitch;
        Toggle macClone;
        bool exitPresent;
        const char* icon;
    } cases[] = {
        {"defaults, no dock: toggles shown but not usable",
         {true, true, true, true, true, false},
         {"Auto Switch: On", false, true},
         {"  -MAC Clone: On", false, true},
         true,
         "k_lock_blue"},
        {"docked, all on",
         {true, true, true, true, true, true},
         {"Auto Switch: On", true, true},
         {"  -MAC Clone: On", true, true},
         true,
         "k_lock_blue"},
        {"docked, MAC clone off",
         {true, false, true, true, true, true},
         {"Auto Switch: On", true, true},
         {"  -MAC Clone: Off", true, false},
         true,
         "k_lock_blue"},
        {"docked, auto switch off: MAC clone not usable and shown as stored",
         {false, true, true, true, true, true},
         {"Auto Switch: Off", true, false},
         {"  -MAC Clone: On", false, true},
         true,
         "k_lock_grey"},
        {"docked, auto switch hidden: MAC clone stays usable",
         {true, true, false, true, true, true},
         {"Auto Switch: On", false, true},
         {"  -MAC Clone: On", true, true},
         true,
         "k_lock_blue"},
        {"docked, MAC clone hidden",
         {true, false, true, false, true, true},
         {"Auto Switch: On", true, true},
         {"  -MAC Clone: Off", false, false},
         true,
         "k_lock_blue"},
        {"exit hidden",
         {true, true, true, true, false, true},
         {"Auto Switch: On", true, true},
         {"  -MAC Clone: On", true, true},
         false,
         "k_lock_blue"},
        {"all off, no dock",
         {false, false, false, false, false, false},
         {"Auto Switch: Off", false, false},
         {"  -MAC Clone: Off", false, false},
         false,
         "k_lock_grey"},
    };
    for (const auto& c : cases) {
        const auto state = StatusMenuState::from(c.settings, english());
        EXPECT_EQ(state.autoSwitch, c.autoSwitch) << c.name;
        EXPECT_EQ(state.macClone, c.macClone) << c.name;
        EXPECT_EQ(state.exitPresent, c.exitPresent) << c.name;
        EXPECT_EQ(state.aboutTitle, "About Moorline") << c.name;
        EXPECT_EQ(state.exitTitle, "Quit Moorline") << c.name;
        EXPECT_STREQ(StatusMenuState::statusImage(c.settings), c.icon) << c.name;
        EXPECT_STREQ(state.autoSwitch.image(), c.autoSwitch.on ? "green_dot" : "red_dot");
    }
}

class SettingsFile : public ::testing::Test {
protected:
    test::TempDir root;
    FakeStandardDirectories directories{root.path()};
    MLPaths paths{directories};
    MLConfigurationManager settings{paths, MLConfigurationManager::Variant::Full};
};

TEST_F(SettingsFile, MissingKeysReadAsTheirDefaults) {
    settings.reload(); // a new file with the defaults, which have no dock flag
    EXPECT_EQ(MenuSettings::read(settings), (MenuSettings{true, true, true, true, true, false}));
    for (const char* key : {kEnableAutoSwitch, kEnableMacClone, kShowEnableAutoSwitch,
                            kShowEnableMacClone, kUserDefaultsKeyShowExit})
        settings.setBool(false, key);
    settings.setBool(true, kUserDefaultsKeyIsDockExists);
    settings.synchronize();
    settings.reload();
    EXPECT_EQ(MenuSettings::read(settings),
              (MenuSettings{false, false, false, false, false, true}));
}

TEST_F(SettingsFile, AccessAlertNamesTheCommandAndTellsWhenItApplies) {
    EXPECT_EQ(SettingsAccessAlert::command("alice"), "sudo adduser alice moorline");
    const std::string message = SettingsAccessAlert::message(english(), "alice");
    EXPECT_NE(message.find("administrator"), std::string::npos) << message;
    EXPECT_EQ(message.substr(message.size() - 28), "\nsudo adduser alice moorline");
    EXPECT_EQ(SettingsAccessAlert::title(english()), "Settings cannot be saved");
    EXPECT_FALSE(SettingsAccessAlert::currentUserName().empty());

    // A data directory we can write is no access problem (whatever else failed).
    EXPECT_FALSE(SettingsAccessAlert::isAccessProblem(paths));
    // One that cannot be had is (a file stands where it belongs).
    test::TempDir blocked;
    FakeStandardDirectories blockedDirectories(blocked.path());
    MLPaths blockedPaths(blockedDirectories);
    blockedPaths.setCreateDirIfNotExist(false);
    const std::filesystem::path dataDirectory = *blockedPaths.configDirectory();
    std::filesystem::create_directories(dataDirectory.parent_path());
    std::ofstream(dataDirectory) << "not a directory";
    blockedPaths.setCreateDirIfNotExist(true);
    EXPECT_TRUE(SettingsAccessAlert::isAccessProblem(blockedPaths));
    MLConfigurationManager blockedSettings(blockedPaths, MLConfigurationManager::Variant::Full);
    blockedSettings.reload();
    EXPECT_FALSE(blockedSettings.synchronize());
}

} // namespace
} // namespace moorline
