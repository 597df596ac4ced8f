/*
 * Checks the dock code's device record: what it derives from a location number, how it parses the
 * probe's text, and when two records are equal. A location holds the bus in its top byte and one
 * port per nibble below it, and both the level and the parent relation rest on those nibbles. The
 * parsers are tried alone first and then together, on a small probe tree built by hand from which
 * a whole record is read.
 */
#include "monitor/dock/MLBusDevice.h"
#include "monitor/usbprobe/BusProbeDevice.h"

#include <gtest/gtest.h>

namespace moorline {
namespace {

TEST(MLBusDevice, LevelAndPortComeFromThePortNibbles) {
    // In 0x14a12000 the nibbles after the bus byte are a, 1 and 2, so the level is 3 and the port
    // 2. With six ports in use, as in 0x01123456, the level stays at 5 while the port still comes
    // from the sixth nibble.
    struct Case {
        std::uint32_t location;
        unsigned level, port;
    } cases[] = {
        {0x01000000, 0, 1}, // a root hub: no port nibble
        {0x01200000, 1, 2},
        {0x01230000, 2, 3},
        {0x14a00000, 1, 0xa},
        {0x14a12000, 3, 2},
        {0x01203000, 1, 3}, // a zero nibble ends the levels; the port is the
                            // last non-zero one
        {0x0112345f, 5, 0xf},
        {0x01123456, 5, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.location);
        EXPECT_EQ(MLBusDevice::levelOfLocation(c.location), c.level);
        EXPECT_EQ(MLBusDevice::portOfLocation(c.location), c.port);
    }
}

TEST(MLBusDevice, ParentRelationComparesPortsButNotTheBus) {
    // The hub's path is 2, so its children have a path of 2 and one more port. A path of 3,3
    // belongs to another hub and 2,3,4 lies one level too deep. The bus byte plays no part, so a
    // device on bus 2 passes as a child of a hub on bus 1.
    const MLBusDevice root(0, 0, 0x01000000), hub(0, 0, 0x01200000), onHub(0, 0, 0x01230000),
        otherBusRootPort(0, 0, 0x02500000), otherBusOnHub(0, 0, 0x02230000),
        otherHubChild(0, 0, 0x01330000), grandchild(0, 0, 0x01234000);
    EXPECT_TRUE(hub.hasChild(onHub));
    EXPECT_TRUE(hub.hasChild(otherBusOnHub));
    EXPECT_TRUE(root.hasChild(hub));
    EXPECT_TRUE(root.hasChild(otherBusRootPort));
    EXPECT_FALSE(hub.hasChild(otherHubChild));
    EXPECT_FALSE(hub.hasChild(grandchild));
    EXPECT_FALSE(onHub.hasChild(hub));
    EXPECT_FALSE(hub.hasChild(hub));
}

TEST(MLBusDevice, NumberParserTakesTheFirstMatchTruncatedToEightBits) {
    const std::string key = "Interface Class:";
    EXPECT_EQ(MLBusDevice::intFromDescription(
                  "Interface Class:   9   (Hub)Interface Class:   3   (HID)\n", key),
              9);
    // 300 is 0x12C, of which the low eight bits are 0x2C, so the result is 44.
    EXPECT_EQ(MLBusDevice::intFromDescription("Interface Class:   300   (?)\n", key), 300 & 0xFF);
    EXPECT_EQ(MLBusDevice::intFromDescription("\n", key), 0); // the key is missing
    // Text that is not a number gives 0, just like a missing key, so the caller cannot tell either
    // from a real class 0.
    EXPECT_EQ(MLBusDevice::intFromDescription("Interface Class:   (none)\n", key), 0);
}

TEST(MLBusDevice, StringParserTakesTheQuotedTextOrNone) {
    const std::string key = "Product String:";
    EXPECT_EQ(MLBusDevice::stringFromDescription("Product String:   2 \"Surface Dock\"\n", key),
              "Surface Dock");
    EXPECT_EQ(MLBusDevice::stringFromDescription("Product String:   0 (none)\n", key),
              std::nullopt);
    EXPECT_EQ(MLBusDevice::stringFromDescription("\n", key), std::nullopt);
    // A backslash (an escaped character of the probe's text) also ends the text.
    EXPECT_EQ(MLBusDevice::stringFromDescription("Product String:   2 \"Caf\\351\"\n", key), "Caf");
}

TEST(MLBusDevice, RecordIsReadFromTheProbeTree) {
    BusProbeDevice probe;
    probe.setVendorID(0x045e);
    probe.setProductID(0x090c);
    probe.setLocationID(0x02411000);
    // The last argument is the depth in the tree: the descriptors stand at 0, their fields at 1
    // and the interface's fields at 2. The labels have to be the ones the parsers search for.
    probe.addProperty("Device Descriptor", "", 0);
    probe.addProperty("Device Class:", "0   (Composite)", 1);
    probe.addProperty("Device Subclass:", "0", 1);
    probe.addProperty("Device Protocol:", "0", 1);
    probe.addProperty("Manufacturer String:", "1 \"Microsoft\"", 1);
    probe.addProperty("Product String:", "0 (none)", 1);
    probe.addProperty("Serial Number String:", "3 \"000000001\"", 1);
    probe.addProperty("Configuration Descriptor", "", 0);
    probe.addProperty("Interface #0 - Mass Storage", "", 1);
    probe.addProperty("Interface Class:", "8   (Mass Storage)", 2);
    probe.addProperty("Interface Subclass:", "6   (SCSI)", 2);
    probe.addProperty("Interface Protocol:", "80", 2);
    probe.addProperty("Interface #1 - HID", "", 1);
    probe.addProperty("Interface Class:", "3   (HID)", 2);

    const auto record = MLBusDevice::deviceWithBusProbeDevice(probe);
    // The expected record is put together with the setters. The HID interface, added second to the
    // probe, must not replace the mass storage one, and the serial number keeps its leading zeros
    // because it stays text.
    MLBusDevice expected(0x045e, 0x090c, 0x02411000);
    expected.setInterfaceClass(MLBusInterfaceClass(8, 6, 80)); // the first interface
    expected.setDeviceClass(MLBusDeviceClass(0, 0, 0));
    expected.setManufacturer("Microsoft");
    expected.setSerialNumber("000000001");
    EXPECT_EQ(*record, expected); // "(none)" leaves the product name unset
    EXPECT_EQ(record->productName(), std::nullopt);
}

TEST(MLBusDevice, EqualityComparesEveryFieldAndTellsNoneFromEmpty) {
    MLBusDevice a(0x045e, 0x07c6, 0x02420000);
    a.setInterfaceClass(MLBusInterfaceClass(255, 255, 0));
    MLBusDevice b = a;
    EXPECT_EQ(a, b);
    // An empty product name is a value and differs from no name at all, so the records are equal
    // again only once both have it.
    b.setProductName("");
    EXPECT_NE(a, b);
    a.setProductName("");
    EXPECT_EQ(a, b);
    b.setInterfaceClass(MLBusInterfaceClass(2, 6, 0));
    EXPECT_NE(a, b);
    b = a;
    b.setLocation(0x01420000);
    EXPECT_NE(a, b);
    EXPECT_FALSE(a.isEqualToDevice(nullptr));
}

TEST(MLBusDevice, DescriptionListsClassesIdsAndStrings) {
    MLBusDevice d(0x17ef, 0xa391, 0x14a20000);
    d.setInterfaceClass(MLBusInterfaceClass(8, 6, 80));
    d.setDeviceClass(MLBusDeviceClass(0, 0, 0));
    d.setProductName("Card Reader");
    // A class number without a name still leaves the space after it, as in "80 ", and an unset
    // string prints as (null). The IDs are padded to four hex digits and the location to eight.
    EXPECT_EQ(d.description(), "interface class: 8 Mass Storage\n"
                               "interface subclass: 6 SCSI\n"
                               "interface protocol: 80 \n"
                               "device class: 0 Composite\n"
                               "device subclass: 0 \n"
                               "device protocol: 0 \n"
                               "vendor: 0x17ef\n"
                               "product: 0xa391\n"
                               "location: 0x14a20000\n"
                               "product name: Card Reader\n"
                               "serial number: (null)\n"
                               "manufacturer: (null)\n");
}

} // namespace
} // namespace moorline
