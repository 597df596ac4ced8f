#include "monitor/peripherals/MLPeripheralViewController.h"

#include "common/Interface.h"
#include "common/NotificationNames.h"
#include "monitor/dock/MLVarnholtDockStation.h"
#include "monitor/eventlog/MLEventLogFile.h"
#include "monitor/eventlog/MLLogRecorder.h"
#include "monitor/peripherals/MLDisplay.h"
#include "monitor/peripherals/ScreenRules.h"
#include "platform/fake/FakeDisplayRegistry.h"

#include <gtest/gtest.h>

using namespace moorline;

namespace {

DisplayConnection display(std::int32_t vendor, std::int32_t product, std::int32_t serial,
                          const std::string& name, std::int32_t signal = 8) {
    DisplayConnection c;
    c.vendorID = vendor;
    c.productID = product;
    c.serialID = serial;
    c.name = name;
    c.signalType = signal;
    c.manufacturer = "DEL";
    return c;
}

class DetectorTest : public testing::Test {
protected:
    DetectorTest()
        : file_([] { return std::optional<std::string>(); }),
          recorder_(
              file_, [] { return true; }, center_) {
        // The computer's own panel.
        panel_ = display(0x09E5, 0x0A1B, 0x00012345, "Panel", 16);
        panel_.builtIn = true;
        const auto id = registry_.plug(panel_);
        Screen own;
        own.displayID = id;
        own.vendor = 0x09E5;
        own.model = 0x0A1B;
        own.serial = 0x00012345; // needs more than 16 bits
        own.builtIn = true;
        registry_.setScreens({own});
    }

    void dock() {
        auto station = std::make_shared<MLVarnholtDockStation>(MLHardwareEntry{false, "Dock", {}},
                                                               MLBusDeviceList{});
        station->setModelName("Dock");
        station->setInterface(std::make_shared<Interface>("00:11:22:33:44:55", "en7"));
        recorder_.setDockStation(station);
    }
    void tick() { center_.post(Notification{kMLNotificationNameRefreshing, std::uint32_t{7}, {}}); }
    std::vector<MLLogItem> takeQueue() {
        auto q = recorder_.logEventQueue();
        recorder_.setLogEventQueue({});
        return q;
    }

    NotificationCenter center_;
    MLEventLogFile file_;
    MLLogRecorder recorder_;
    FakeDisplayRegistry registry_;
    DisplayConnection panel_;
    int stamps_ = 0;
    struct CountingDelegate : MLPeripheralDetectorDelegate {
        int calls = 0;
        void peripheralDidChangeDetector(MLPeripheralDetector&) override { ++calls; }
    } delegate_;
    MLPeripheralDetector detector_{&delegate_, registry_, recorder_, center_, [this] {
                                       return "2024/01/02-03:04:05.00" + std::to_string(stamps_++);
                                   }};
};

} // namespace

TEST_F(DetectorTest, DisplayConnectedAndDisconnectedWhileDocked) {
    dock();
    const auto id = registry_.plug(display(0x10AC, 0xA0C5, 777, "DELL U2720Q"));
    tick();
    auto records = takeQueue();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].connected(), 1);
    EXPECT_EQ(records[0].type(), "Monitor");
    EXPECT_EQ(records[0].deviceInfo(), "DELL U2720Q");
    EXPECT_EQ(records[0].vid(), 0x10ACu);
    EXPECT_EQ(records[0].distinctID(), "777");
    EXPECT_EQ(records[0].port(), "HDMI");
    EXPECT_EQ(records[0].uniqueDockName(), "Dock-001122334455");
    EXPECT_EQ(delegate_.calls, 1);
    ASSERT_EQ(detector_.allPeripherals().size(), 1u); // the panel is never tracked

    tick();
    EXPECT_TRUE(takeQueue().empty());

    registry_.unplug(id);
    detector_.didChangeScreenParameterNotificationAction();
    records = takeQueue();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].connected(), 0);
    EXPECT_TRUE(detector_.allPeripherals().empty());
}

TEST_F(DetectorTest, UndockedScansChangeNothingAndAreCaughtUpAfterDocking) {
    dock();
    const auto first = registry_.plug(display(1, 1, 1, "first"));
    tick();
    takeQueue();
    recorder_.setDockStation(nullptr);
    registry_.unplug(first);
    registry_.plug(display(2, 2, 2, "second"));
    tick();
    EXPECT_TRUE(takeQueue().empty());
    EXPECT_EQ(detector_.allPeripherals().size(), 1u);

    dock();
    tick();
    const auto records = takeQueue();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].connected(), 0); // removals first
    EXPECT_EQ(records[0].deviceInfo(), "first");
    EXPECT_EQ(records[1].connected(), 1);
    EXPECT_EQ(records[1].deviceInfo(), "second");
    EXPECT_EQ(records[0].timeStamp(), records[1].timeStamp()); // one stamp per step
}

TEST_F(DetectorTest, IdenticalDisplaysAreTwoPeripherals) {
    dock();
    registry_.plug(display(3, 3, 3, "twin"));
    registry_.plug(display(3, 3, 3, "twin"));
    tick();
    EXPECT_EQ(takeQueue().size(), 2u);
    EXPECT_EQ(detector_.allPeripherals().size(), 2u);
}

TEST_F(DetectorTest, UnlistableDisplaysCountAsNoneConnected) {
    dock();
    registry_.plug(display(4, 4, 4, "x"));
    tick();
    takeQueue();
    registry_.setListable(false);
    tick();
    const auto records = takeQueue();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].connected(), 0);
}

TEST(ScreenRules, PrimaryScreen) {
    auto screen = [](std::uint32_t id, bool builtIn, bool origin, bool main) {
        Screen s;
        s.displayID = id;
        s.builtIn = builtIn;
        s.atOrigin = origin;
        s.main = main;
        return s;
    };
    struct Case {
        std::vector<Screen> screens;
        std::optional<std::uint32_t> primary;
    } cases[] = {
        {{}, std::nullopt},
        {{screen(1, false, true, false), screen(2, true, false, false)}, 2},
        {{screen(1, false, false, true), screen(2, false, true, false)}, 2},
        {{screen(1, false, false, false), screen(2, false, false, true)}, 2},
        {{screen(1, false, false, false), screen(2, false, false, false)}, 1},
    };
    for (const auto& c : cases) {
        const auto p = primaryScreen(c.screens);
        EXPECT_EQ(p.has_value(), c.primary.has_value());
        if (p && c.primary) {
            EXPECT_EQ(p->displayID, *c.primary);
        }
    }
    EXPECT_FALSE(extendedScreens({}));
    const auto rest =
        extendedScreens({screen(1, false, false, false), screen(2, true, false, false)});
    ASSERT_TRUE(rest);
    ASSERT_EQ(rest->size(), 1u);
    EXPECT_EQ((*rest)[0].displayID, 1u);
}

TEST(MLPeripheral, EqualityAndFactory) {
    const auto a = MLPeripheral::peripheralWithInfoDict(Json{{kMLDisplayDeviceID, 5}}, 1);
    const auto b = MLPeripheral::peripheralWithInfoDict(
        Json{{kMLDisplayDeviceID, 5}, {kMLDisplayDeviceName, "other name"}}, 1);
    const auto c = MLPeripheral::peripheralWithInfoDict(Json{{kMLDisplayDeviceID, 6}}, 1);
    const auto plain = MLPeripheral::peripheralWithInfoDict(Json{{kMLDisplayDeviceID, 5}}, 2);
    ASSERT_TRUE(dynamic_cast<MLDisplay*>(a.get()));
    EXPECT_FALSE(dynamic_cast<MLDisplay*>(plain.get()));
    EXPECT_TRUE(a->isEqual(*b));
    EXPECT_FALSE(a->isEqual(*c));
    EXPECT_FALSE(a->isEqual(*plain));
    EXPECT_FALSE(plain->isEqual(*a));
    EXPECT_EQ(b->description(), "[Display] other name");
    EXPECT_EQ(plain->description(), "[] ");
}
