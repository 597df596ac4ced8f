#include "platform/linux/DrmDisplayRegistry.h"
#include "platform/linux/DrmChangeMonitor.h"

#include "EdidTestData.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace moorline;

namespace {

// A fake sysfs tree with DRM connectors.
class FakeDrm {
public:
    void connector(const std::string& name, const std::string& status,
                   const std::vector<std::uint8_t>& edid = {}) {
        dir_.writeFile("class/drm/" + name + "/status", status + "\n");
        dir_.writeFile("class/drm/" + name + "/edid", std::string(edid.begin(), edid.end()));
    }
    void remove(const std::string& name) {
        std::filesystem::remove_all(dir_ / ("class/drm/" + name));
    }
    std::string root() const { return dir_.path(); }

private:
    test::TempDir dir_;
};

} // namespace

TEST(DrmDisplayRegistry, ListsConnectedConnectorsWithEdidFacts) {
    FakeDrm drm;
    drm.connector("card0-eDP-1", "connected", test::makeEdid("BOE", 0x0A1B, 0, "Panel"));
    drm.connector("card0-HDMI-A-1", "connected", test::makeEdid("DEL", 0xA0C5, 777, "DELL U2720Q"));
    drm.connector("card0-DP-2", "disconnected");
    drm.connector("card0-VGA-1", "connected"); // no EDID at all
    std::filesystem::create_directories(drm.root() + "/class/drm/renderD128");

    DrmDisplayRegistry registry(drm.root());
    const auto list = registry.displayConnections();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 3u);
    // Connector order is the sorted directory order.
    const auto& hdmi = (*list)[0];
    const auto& vga = (*list)[1];
    const auto& panel = (*list)[2];
    EXPECT_TRUE(panel.builtIn);
    EXPECT_EQ(panel.signalType, 16);
    EXPECT_EQ(hdmi.vendorID, 0x10AC);
    EXPECT_EQ(hdmi.productID, 0xA0C5);
    EXPECT_EQ(hdmi.serialID, 777);
    EXPECT_EQ(hdmi.name, "DELL U2720Q");
    EXPECT_EQ(hdmi.manufacturer, "DEL");
    EXPECT_EQ(hdmi.signalType, 8);
    EXPECT_FALSE(hdmi.builtIn);
    EXPECT_EQ(hdmi.path, drm.root() + "/class/drm/card0-HDMI-A-1");
    EXPECT_EQ(vga.signalType, 1);
    EXPECT_EQ(vga.vendorID, 0);
    EXPECT_EQ(vga.name, "");
    EXPECT_NE(panel.id, hdmi.id);
    EXPECT_NE(hdmi.id, vga.id);
}

TEST(DrmDisplayRegistry, IdentityLastsWhileConnected) {
    FakeDrm drm;
    const auto dell = test::makeEdid("DEL", 1, 1, "A");
    drm.connector("card0-DP-1", "connected", dell);
    drm.connector("card0-DP-2", "connected", dell); // an identical second display
    DrmDisplayRegistry registry(drm.root());
    const auto first = *registry.displayConnections();
    const auto again = *registry.displayConnections();
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].id, again[0].id);
    EXPECT_EQ(first[1].id, again[1].id);
    EXPECT_NE(first[0].id, first[1].id);

    drm.connector("card0-DP-1", "disconnected");
    ASSERT_EQ(registry.displayConnections()->size(), 1u);
    drm.connector("card0-DP-1", "connected", dell);
    const auto back = *registry.displayConnections();
    EXPECT_NE(back[0].id, first[0].id); // reconnected: a new connection

    drm.connector("card0-DP-2", "connected", test::makeEdid("SAM", 2, 2, "B"));
    EXPECT_NE(registry.displayConnections()->at(1).id, first[1].id); // another display
}

TEST(DrmDisplayRegistry, NoDrmDirectoryMeansNoListing) {
    test::TempDir empty;
    DrmDisplayRegistry registry(empty.path());
    EXPECT_FALSE(registry.displayConnections());
    EXPECT_TRUE(registry.screens().empty());
}

TEST(DrmDisplayRegistry, ScreensMarkBuiltInAndMain) {
    FakeDrm drm;
    drm.connector("card0-DP-1", "connected", test::makeEdid("DEL", 5, 0x12345, "X"));
    drm.connector("card0-eDP-1", "connected", test::makeEdid("BOE", 6, 0, "Panel"));
    DrmDisplayRegistry registry(drm.root());
    const auto screens = registry.screens();
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_TRUE(screens[0].main);
    EXPECT_FALSE(screens[0].builtIn);
    EXPECT_EQ(screens[0].serial, 0x12345u);
    EXPECT_TRUE(screens[1].builtIn);
}

TEST(DrmDisplayRegistry, ConnectorTypes) {
    struct Case {
        const char* name;
        int signal;
        bool builtIn;
    } cases[] = {{"card0-VGA-1", 1, false},    {"card1-DVI-D-1", 2, false},
                 {"card0-DVI-I-2", 2, false},  {"card0-HDMI-A-1", 8, false},
                 {"card0-HDMI-B-1", 8, false}, {"card0-DP-3", 16, false},
                 {"card0-eDP-1", 16, true},    {"card0-LVDS-1", 0, true},
                 {"card0-DSI-1", 0, true},     {"card0-Virtual-1", 0, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(DrmDisplayRegistry::signalTypeOfConnector(c.name), c.signal) << c.name;
        EXPECT_EQ(DrmDisplayRegistry::isBuiltInConnector(c.name), c.builtIn) << c.name;
    }
}

TEST(DrmChangeMonitor, RecognisesDrmUevents) {
    using namespace std::string_view_literals;
    EXPECT_TRUE(DrmChangeMonitor::isDrmEvent(
        "change@/devices/pci0000:00/0000:00:02.0/drm/card0\0ACTION=change\0SUBSYSTEM=drm\0HOTPLUG=1"sv));
    EXPECT_FALSE(DrmChangeMonitor::isDrmEvent("add@/devices/usb1\0ACTION=add\0SUBSYSTEM=usb"sv));
    EXPECT_FALSE(DrmChangeMonitor::isDrmEvent("SUBSYSTEM=drmx"sv));
    EXPECT_FALSE(DrmChangeMonitor::isDrmEvent(""sv));
}
