#include "monitor/usbprobe/OutlineViewNode.h"
#include "monitor/usbprobe/BusProbeClass.h"
#include "monitor/usbprobe/BusProbeDevice.h"

#include <gtest/gtest.h>

namespace moorline {
namespace {

// Root
//   A = 1
//     B = 2
//       C = 3
//     b = 4      (added at depth 1 after C: goes under A, the last child of the root)
//   D = 5
BusProbeDevice sampleTree() {
    BusProbeDevice device;
    device.addProperty("A", "1", 0);
    device.addProperty("B", "2", 1);
    device.addProperty("C", "3", 2);
    device.addProperty("b", "4", 1);
    device.addProperty("D", "5", 0);
    return device;
}

TEST(OutlineViewNode, DepthWalksToTheLastChildAtEachLevel) {
    BusProbeDevice device = sampleTree();
    const OutlineViewNode& root = device.rootNode();
    ASSERT_EQ(root.childrenCount(), 2u);
    const OutlineViewNode* a = root.childAtIndex(0);
    ASSERT_EQ(a->childrenCount(), 2u);
    EXPECT_EQ(a->childAtIndex(0)->childAtIndex(0)->name(), "C");
    EXPECT_EQ(a->childAtIndex(1)->name(), "b");
    EXPECT_FALSE(root.childAtIndex(1)->isExpandable());
    EXPECT_EQ(root.childAtIndex(2), nullptr);

    // A depth deeper than the tree stops at its deepest node instead of losing the node.
    device.addProperty("E", "6", 5);
    EXPECT_EQ(device.rootNode().childAtIndex(1)->childAtIndex(0)->name(), "E");
    EXPECT_EQ(device.rootNode().deepestChild().name(), "E");
}

TEST(OutlineViewNode, DescriptionForNameMatchesIgnoringCaseInPreOrder) {
    BusProbeDevice device = sampleTree();
    EXPECT_EQ(device.descriptionForName("b"), "B   2b   4\n");
    EXPECT_EQ(device.descriptionForName("c"), "C   3\n");
    EXPECT_EQ(device.descriptionForName("missing"), "\n");
}

TEST(OutlineViewNode, DescriptionIndentsFourBlanksPerLevel) {
    BusProbeDevice device = sampleTree();
    device.setDeviceName("Name");
    device.setDeviceDescription("Desc");
    EXPECT_EQ(device.description(), "Name   Desc\n"
                                    "    A   1\n"
                                    "        B   2\n"
                                    "            C   3\n"
                                    "        b   4\n"
                                    "    D   5\n");
    EXPECT_EQ(device.rootNode().stringRepresentationOfValues(0), "1\n    2\n        3\n    4\n5\n");
}

TEST(OutlineViewNode, DictionaryFormsOfChildren) {
    BusProbeDevice device;
    device.addProperty("Port Information:", "0x0018", 0);
    device.addProperty("", "Connected", 1);
    device.addProperty("Leaf", "v", 0);
    Json expected = {
        {"nodeName", "A USB Device"},
        {"nodeValue", "<Description not set>"},
        {"children",
         {{{"nodeName", "Port Information:"}, {"nodeValue", "0x0018"}, {"children", {"Connected"}}},
          {{"Leaf", "v"}}}}};
    EXPECT_EQ(device.rootNode().dictionaryVersionOfMe(), expected);
}

TEST(BusProbeDevice, InitialStateAndEquality) {
    BusProbeDevice device;
    EXPECT_EQ(device.deviceName(), "A USB Device");
    EXPECT_EQ(device.deviceDescription(), "<Description not set>");
    EXPECT_EQ(device.speed(), 255);
    EXPECT_EQ(device.address(), 0xFFFF);
    EXPECT_EQ(device.locationID(), 0xFFFFFFFFu);
    EXPECT_EQ(device.portInfo(), 0xFFFFFFFFu);
    EXPECT_EQ(device.currentInterfaceNumber(), -1);
    EXPECT_EQ(device.deviceClassInfo().className(), "unknown");
    EXPECT_EQ(device.deviceClassInfo().classNum(), 255);
    EXPECT_EQ(device.deviceClassInfo().protocolNum(), 0);

    BusProbeDevice other;
    other.setVendorID(1);
    EXPECT_TRUE(device.isEqual(&other)); // only the location counts
    other.setLocationID(0x14100000);
    EXPECT_FALSE(device == other);
    EXPECT_FALSE(device.isEqual(nullptr));
}

TEST(BusProbeDevice, NumberStylesAndInvalidText) {
    BusProbeDevice device;
    device.addNumberProperty("dec", 0x0210, 2, 0, 0);
    device.addNumberProperty("hex", 0x0210, 2, 0, 1);
    device.addNumberProperty("byte", 4, 1, 0, 1);
    device.addNumberProperty("other", 4, 1, 0, 7);
    device.addProperty("bad\xC3", "\xFF", 0);
    EXPECT_EQ(device.description().substr(device.description().find('\n') + 1),
              "    dec   528\n    hex   0x0210\n    byte   0x04\n    other   \n       \n");
}

TEST(BusProbeClass, Descriptions) {
    BusProbeClass info = BusProbeClass::withClass(8, 6, 80);
    EXPECT_EQ(info.className(), "unknown");
    info.setClassName("Mass Storage");
    info.setSubclassName("SCSI");
    info.setProtocolName("");
    EXPECT_EQ(info.classDescription(), "8   (Mass Storage)");
    EXPECT_EQ(info.protocolDescription(), "80");
    EXPECT_EQ(info.classText(), "Mass Storage/SCSI");
    info.setSubclassName("Mass Storage");
    EXPECT_EQ(info.classText(), "Mass Storage");
    EXPECT_EQ(info.dictionaryVersionOfMe()["subclassNum"], 6);
}

} // namespace
} // namespace moorline
