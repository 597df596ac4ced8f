#include "common/Interface.h"
#include "monitor/dock/MLBusDevice.h"
#include "monitor/dock/MLVarnholtDockStation.h"
#include "monitor/eventlog/MLLogContext.h"
#include "monitor/eventlog/MLLogItem.h"
#include "platform/fake/FakeSystemInfo.h"

#include <gtest/gtest.h>

namespace moorline {
namespace {

class MLLogItemTest : public ::testing::Test {
protected:
    void SetUp() override {
        static FakeSystemInfo info("Ada's Laptop", "Debian GNU/Linux 12 (bookworm)");
        MLLogContext::sharedInstance().setSystemInfo(info);
        MLLogContext::sharedInstance().setUserNameSource([] { return std::string("ada"); });
    }
    void TearDown() override { MLLogContext::sharedInstance().setUserNameSource(nullptr); }

    static std::shared_ptr<MLVarnholtDockStation> dock() {
        MLHardwareEntry entry;
        entry.modelName = "HV3100A";
        auto station = MLVarnholtDockStation::initWithInfo(entry, {});
        auto interface = std::make_shared<Interface>("ac:de:48:00:11:22", "en5");
        interface->updateMac("3c:22:fb:00:00:01");
        station->setInterface(interface);
        return station;
    }
    static MLBusDevice storage() {
        MLBusDevice device(0x17ef, 0xa391, 0x14a20000);
        device.setInterfaceClass(MLBusInterfaceClass(8, 6, 80));
        device.setProductName("Card Reader");
        device.setSerialNumber("000000001");
        return device;
    }
};

TEST_F(MLLogItemTest, AFreshRecordCarriesOnlyTheComputedNames) {
    const MLLogItem item;
    EXPECT_EQ(item.exportToDictionary(),
              Json({{"PK", "0"}, {"Computer_Name", "Ada's Laptop"}, {"User_Name", "ada"}}));
    EXPECT_EQ(item.exportToDictionaryWithoutPK(),
              Json({{"Computer_Name", "Ada's Laptop"}, {"User_Name", "ada"}}));
    EXPECT_EQ(item.exportToString(), "Ada's Laptop||ada||||||||||||||||||||||||");
}

TEST_F(MLLogItemTest, UsbDeviceRecordsFollowTheDeviceAndTheDock) {
    const auto station = dock();
    const MLLogItem item =
        MLLogItem::itemWithBusDevice(storage(), 1, "2024/05/01-10:00:00.000", station.get());
    EXPECT_EQ(item.exportToDictionaryWithoutPK(),
              Json({{"Computer_Name", "Ada's Laptop"},
                    {"User_Name", "ada"},
                    {"Unique_Dock_Name", "HV3100A-ACDE48001122"},
                    {"Connected", "1"},
                    {"Type", "Storage"},
                    {"Device_Type", "Mass Storage"},
                    {"Description", "Card Reader"},
                    {"Port", "USB"},
                    {"VID", "0x17ef"},
                    {"PID", "0xa391"},
                    {"Distinct_ID", "000000001"},
                    {"Time_Stamp", "2024/05/01-10:00:00.000"}}));
    EXPECT_EQ(item.exportToString(), "Ada's Laptop||ada||HV3100A-ACDE48001122||1||Storage||Mass "
                                     "Storage||Card Reader||||USB||0x17ef||0xa391||000000001||||"
                                     "2024/05/01-10:00:00.000");

    MLBusDevice hub(0x2109, 0, 0x14100000);
    hub.setInterfaceClass(MLBusInterfaceClass(9, 0, 0));
    const Json hubRecord = MLLogItem::itemWithBusDevice(hub, 0, "t", nullptr).exportToDictionary();
    EXPECT_FALSE(hubRecord.contains("Type"));
    EXPECT_FALSE(hubRecord.contains("PID"));
    EXPECT_FALSE(hubRecord.contains("Unique_Dock_Name"));
    EXPECT_EQ(hubRecord["Connected"], "0");

    // Connect and disconnect records of one device are equal; a different device is not.
    EXPECT_EQ(MLLogItem::itemWithBusDevice(storage(), 1, "a", station.get()),
              MLLogItem::itemWithBusDevice(storage(), 0, "b", nullptr));
    EXPECT_NE(MLLogItem::itemWithBusDevice(storage(), 1, "a", nullptr),
              MLLogItem::itemWithBusDevice(hub, 1, "a", nullptr));
    EXPECT_FALSE(item.isEqualToItem(nullptr));
}

TEST_F(MLLogItemTest, TypeTableCoversTheUsbClasses) {
    for (int c = 0; c < 256; ++c) {
        const auto type = MLLogItem::typeString(static_cast<std::uint8_t>(c));
        const bool nonStorage = c == 1 || c == 3 || c == 5 || c == 6 || c == 7 || c == 10 ||
                                c == 11 || c == 13 || c == 14 || c == 15 || c == 0xDC ||
                                c == 0xE0 || c == 0xFE || c == 0xFF;
        const char* expected = nonStorage ? "Device (non-storage)"
                               : c == 8   ? "Storage"
                               : c == 2   ? "Adapter (Wifi communication)"
                                          : nullptr;
        EXPECT_EQ(type, expected ? std::optional<std::string>(expected) : std::nullopt) << c;
    }
}

TEST_F(MLLogItemTest, DisplayRecordsReadTheInformationDictionary) {
    const Json display = {{"kMLDisplayDeviceName", "DELL U2720Q"},
                          {"kMLDisplayVendorID", 4268},
                          {"kMLDisplayProductID", 41240},
                          {"kMLDisplaySerialID", 808600652},
                          {"kMLDisplayPort", 4},
                          {"kMLDisplayManufacturer", 7}};
    const Json record =
        MLLogItem::itemWithPeripheral(&display, 1, "t").exportToDictionaryWithoutPK();
    EXPECT_EQ(record, Json({{"Computer_Name", "Ada's Laptop"},
                            {"User_Name", "ada"},
                            {"Connected", "1"},
                            {"Type", "Monitor"},
                            {"Device_Info", "DELL U2720Q"},
                            {"VID", "0x10ac"},
                            {"PID", "0xa118"},
                            {"Distinct_ID", "808600652"},
                            {"Manufacturer", "7"},
                            {"Time_Stamp", "t"}}));
    for (auto [signal, port] :
         {std::pair{1, "VGA"}, {2, "DVI"}, {8, "HDMI"}, {16, "Display Port"}, {0, ""}, {4, ""}})
        EXPECT_EQ(MLLogItem::portString(signal), port);

    // Something that is not a display keeps every default.
    EXPECT_EQ(MLLogItem::itemWithPeripheral(nullptr, 1, "t").exportToDictionary(),
              MLLogItem().exportToDictionary());
}

TEST_F(MLLogItemTest, DockRecordsCarryTheAddressesAndTheSystem) {
    const auto station = dock();
    const auto before = MLLogItem::itemWithVarnholtDockBeforeCopy(*station, "t1");
    EXPECT_EQ(before.type(), "Dock MAC address (original)");
    EXPECT_EQ(before.descriptionNetwork(), "AC-DE-48-00-11-22");
    EXPECT_EQ(before.uniqueDockName(), "HV3100A-ACDE48001122");
    EXPECT_EQ(before.connected(), -1);
    const auto after = MLLogItem::itemWithVarnholtDockAfterCopy(*station, "t2");
    EXPECT_EQ(after.type(), "Dock MAC address (cloned)");
    EXPECT_EQ(after.descriptionNetwork(), "3C-22-FB-00-00-01");

    EXPECT_EQ(MLLogItem::itemsForOSVersionTimeStamp("t", nullptr), std::nullopt);
    const auto os = MLLogItem::itemsForOSVersionTimeStamp("t", station.get());
    ASSERT_TRUE(os.has_value());
    EXPECT_EQ(os->type(), "OS");
    EXPECT_EQ(os->descriptionNetwork(), "Debian GNU/Linux 12 (bookworm)");
    EXPECT_EQ(os->uniqueDockName(), "HV3100A-ACDE48001122");
}

TEST_F(MLLogItemTest, StoredDictionariesReadBackWithDefaultsForWrongValues) {
    const auto station = dock();
    const MLLogItem original = MLLogItem::itemWithBusDevice(storage(), 0, "t", station.get());
    const MLLogItem read = MLLogItem::initWithDictionaty(original.exportToDictionary());
    EXPECT_EQ(read.exportToDictionary(), original.exportToDictionary());

    struct Case {
        Json stored;
        std::int64_t pk;
        int connected;
        std::uint32_t vid;
        std::string type;
    } cases[] = {
        {{{"PK", "41"}, {"Connected", "2"}, {"VID", "0x17EF"}, {"Type", "OS"}},
         41,
         -1,
         0x17ef,
         "OS"},
        {{{"PK", 7}, {"Connected", 1}, {"VID", "17"}, {"Type", 5}}, 7, 1, 0, ""},
        {{{"PK", "x"}, {"Connected", ""}, {"VID", 6127}, {"Type", nullptr}}, 0, -1, 0, ""},
        {{{"PK", "99999999999999999999"}, {"Connected", "0"}, {"VID", "0xFFFFFFFFFF"}},
         INT64_MAX,
         0,
         0xFFFFFFFF,
         ""},
        {{{"PK", {1, 2}}, {"Connected", Json::object()}, {"PID", "0x1"}}, 0, -1, 0, ""},
        {Json::array({1, 2}), 0, -1, 0, ""},
        {"not a dictionary", 0, -1, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.dump());
        const MLLogItem item = MLLogItem::initWithDictionaty(c.stored);
        EXPECT_EQ(item.pk(), c.pk);
        EXPECT_EQ(item.connected(), c.connected);
        EXPECT_EQ(item.vid(), c.vid);
        EXPECT_EQ(item.type(), c.type);
    }
    // Names are never read from the file: they are computed afresh.
    EXPECT_EQ(MLLogItem::initWithDictionaty({{"Computer_Name", "Other"}}).computerName(),
              "Ada's Laptop");
}

TEST_F(MLLogItemTest, JsonFormIsOneLineOfValidUtf8WithoutTheNumber) {
    MLLogItem item;
    item.setPk(12);
    item.setDeviceInfo("Caf\xE9 \xF0\x9F\x96\xA5"); // a stray Latin-1 byte and an emoji
    item.setTimeStamp("2024/05/01-10:00:00.000");
    const auto text = item.exportToJsonString();
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(text->find('\n'), std::string::npos);
    const Json parsed = Json::parse(*text);
    EXPECT_FALSE(parsed.contains("PK"));
    EXPECT_EQ(parsed["Device_Info"], "Caf\xEF\xBF\xBD \xF0\x9F\x96\xA5");
    EXPECT_EQ(parsed["Time_Stamp"], "2024/05/01-10:00:00.000");
}

} // namespace
} // namespace moorline
