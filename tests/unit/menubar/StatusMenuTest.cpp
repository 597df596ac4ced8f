// The status item and its menu on a temporary install root and a private system bus: what the
// menu shows, the toggles writing the settings and announcing them, and the icon following
// announcements from any program.
#include "common/NotificationNames.h"
#include "common/SettingsKeys.h"
#include "menubar/app/MLMainStatusItem.h"
#include "menubar/app/MLStatusMenu.h"
#include "tests/support/BusNotifications.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/RunProgram.h"
#include "tests/unit/menubar/MenubarFixture.h"

#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>

#include <map>

namespace moorline {
namespace {

class StatusMenu : public test::MenubarFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(bus.started()) << bus.error();
        ASSERT_TRUE(listener.connected()) << listener.error();
        std::string error;
        center = DbusNotificationCenter::connectSystemBus(&error);
        ASSERT_TRUE(center) << error;
    }

    void write(const std::map<const char*, bool>& values) {
        settings.reload();
        for (const auto& [key, value] : values)
            settings.setBool(value, key);
        ASSERT_TRUE(settings.synchronize());
    }

    StatusMenuEnvironment environment() {
        return {settings, *center, strings, images, [this](bool ok) { writes.push_back(ok); }};
    }

    // Handles what the bus has for our program's connection (its own posts included).
    void deliver() {
        center->flush();
        center->process();
    }

    qint64 image(const char* name) { return images.imageNamed(name).cacheKey(); }

    test::PrivateSystemBus bus;
    test::BusNotifications listener{kMLNotificationNameDidChangedMainMenuOption};
    std::unique_ptr<DbusNotificationCenter> center;
    std::vector<bool> writes;
};

TEST_F(StatusMenu, ItemsInOrder) {
    MLStatusMenu menu(environment());
    const auto actions = menu.menu().actions();
    ASSERT_EQ(actions.size(), 6);
    EXPECT_EQ(actions[0], &menu.enableAutoSwitchItem());
    EXPECT_EQ(actions[1], &menu.enableMacCloneItem());
    EXPECT_TRUE(actions[2]->isSeparator());
    EXPECT_EQ(actions[3], &menu.aboutItem());
    EXPECT_TRUE(actions[4]->isSeparator());
    EXPECT_EQ(actions[5], &menu.exitItem());
    EXPECT_EQ(menu.aboutItem().text(), "About Moorline");
    EXPECT_EQ(menu.exitItem().text(), "Quit Moorline");
    EXPECT_EQ(menu.exitItem().shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    EXPECT_TRUE(menu.enableAutoSwitchItem().text().isEmpty()) << "titled when the menu opens";
}

TEST_F(StatusMenu, UpdateShowsTheSettings) {
    MLStatusMenu menu(environment());
    write({{kUserDefaultsKeyIsDockExists, true},
           {kEnableAutoSwitch, false},
           {kEnableMacClone, true}});
    menu.update();
    EXPECT_EQ(menu.enableAutoSwitchItem().text(), "Auto Switch: Off");
    EXPECT_TRUE(menu.enableAutoSwitchItem().isEnabled());
    EXPECT_EQ(menu.enableAutoSwitchItem().icon().cacheKey(), image("red_dot"));
    EXPECT_EQ(menu.enableMacCloneItem().text(), "  -MAC Clone: On");
    EXPECT_FALSE(menu.enableMacCloneItem().isEnabled()) << "a sub-option of auto switch";
    EXPECT_EQ(menu.enableMacCloneItem().icon().cacheKey(), image("green_dot"));
    EXPECT_FALSE(images.imageNamed("green_dot").isNull());

    write({{kUserDefaultsKeyIsDockExists, false}, {kEnableAutoSwitch, true}});
    menu.update();
    EXPECT_EQ(menu.enableAutoSwitchItem().text(), "Auto Switch: On");
    EXPECT_FALSE(menu.enableAutoSwitchItem().isEnabled()) << "no dock";
    EXPECT_EQ(menu.enableAutoSwitchItem().icon().cacheKey(), image("green_dot"));
}

TEST_F(StatusMenu, ExitItemIsRemovedAndAppendedOnce) {
    MLStatusMenu menu(environment());
    write({{kUserDefaultsKeyShowExit, false}});
    menu.update();
    auto actions = menu.menu().actions();
    ASSERT_EQ(actions.size(), 5);
    EXPECT_TRUE(actions.back()->isSeparator()) << "the separator before it stays";

    write({{kUserDefaultsKeyShowExit, true}});
    menu.update();
    menu.update();
    actions = menu.menu().actions();
    ASSERT_EQ(actions.size(), 6);
    EXPECT_EQ(actions.back(), &menu.exitItem());
}

TEST_F(StatusMenu, TogglesWriteTheSettingAndAnnounceItWithItsValue) {
    MLStatusMenu menu(environment());
    write(
        {{kUserDefaultsKeyIsDockExists, true}, {kEnableAutoSwitch, true}, {kEnableMacClone, true}});
    menu.update();

    menu.enableMacCloneItem().trigger();
    EXPECT_EQ(fileBool(kEnableMacClone), false);
    menu.enableAutoSwitchItem().trigger();
    EXPECT_EQ(fileBool(kEnableAutoSwitch), false);
    EXPECT_EQ(fileBool(kEnableMacClone), false) << "the first change is kept";
    EXPECT_EQ(writes, (std::vector<bool>{true, true}));

    const auto& posts = listener.drain();
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[0],
              (Notification{
                  kMLNotificationNameDidChangedMainMenuOption, {}, {{kEnableMacClone, false}}}));
    EXPECT_EQ(posts[1],
              (Notification{
                  kMLNotificationNameDidChangedMainMenuOption, {}, {{kEnableAutoSwitch, false}}}));

    // A toggle that cannot be used does nothing.
    menu.update();
    menu.enableMacCloneItem().trigger();
    EXPECT_EQ(fileBool(kEnableMacClone), false);
    EXPECT_EQ(listener.drain().size(), 2u);
}

TEST_F(StatusMenu, IconFollowsTheApplicationsOwnToggle) {
    MLMainStatusItem item(environment());
    write({{kUserDefaultsKeyIsDockExists, true}, {kEnableAutoSwitch, true}});
    item.load();
    ASSERT_TRUE(item.statusItem());
    EXPECT_EQ(item.imageName(), "k_lock_blue");
    EXPECT_EQ(item.statusItem()->icon().cacheKey(), image("k_lock_blue"));
    EXPECT_EQ(item.statusItem()->contextMenu(), &item.statusMenu()->menu());

    // The menu opens, auto switch is chosen: the icon turns grey on the announcement alone.
    emit item.statusMenu()->menu().aboutToShow();
    EXPECT_EQ(item.statusMenu()->state().autoSwitch.usable, true);
    item.statusMenu()->enableAutoSwitchItem().trigger();
    deliver();
    EXPECT_EQ(item.imageName(), "k_lock_grey");
    EXPECT_EQ(item.statusItem()->icon().cacheKey(), image("k_lock_grey"));
}

TEST_F(StatusMenu, IconFollowsTheSettingsTool) {
    MLMainStatusItem item(environment());
    item.load();
    EXPECT_EQ(item.imageName(), "k_lock_blue");
    for (const auto& [value, icon] :
         {std::pair{"false", "k_lock_grey"}, std::pair{"true", "k_lock_blue"}}) {
        const auto tool =
            test::runProgram(std::string(MOORLINE_BIN_DIR) + "/Moorline_Controller",
                             {"-IsAutoSwitchEnabled", value}, {{"MOORLINE_ROOT", root.path()}});
        ASSERT_EQ(tool.exitStatus, 0) << tool.output << tool.error;
        deliver();
        EXPECT_EQ(item.imageName(), icon) << value;
    }
}

} // namespace
} // namespace moorline
