/*
 * Checks how class, subclass and protocol numbers are turned into names, separately for devices
 * and for interfaces, because the same numbers can read differently in the two tables. Each table
 * test builds an object per row and hands it to a shared comparison that tags failures with the
 * row's numbers. The last test changes numbers on an existing object and checks that its names
 * follow, then compares objects of base and derived type.
 */
#include "monitor/dock/MLBusDeviceClass.h"
#include "monitor/dock/MLBusInterfaceClass.h"

#include <gtest/gtest.h>

namespace moorline {
namespace {

struct NameCase {
    int classNumber, subclassNumber, protocolNumber;
    const char* className;
    const char* subclassName;
    const char* protocolName;
};

// Takes the base type, so one comparison serves both derived classes. An expected "" means a name
// that is set but empty; a name left unset would not compare equal to it.
void expectNames(const MLBusClass& c, const NameCase& row) {
    SCOPED_TRACE(testing::Message()
                 << row.classNumber << "/" << row.subclassNumber << "/" << row.protocolNumber);
    EXPECT_EQ(c.className(), row.className);
    EXPECT_EQ(c.subclassName(), row.subclassName);
    EXPECT_EQ(c.protocolName(), row.protocolName);
}

TEST(MLBusDeviceClass, NamesFollowTheDeviceClassTable) {
    // Where a class has named subclasses, an unlisted one reads "Unknown", as 239/1 does, while a
    // class without them gives "", as 2/6 does. Class 8 is unknown here although the interface
    // table names it.
    const NameCase rows[] = {
        {0, 0, 0, "Composite", "", ""},
        {2, 6, 0, "Communication", "", ""},
        {9, 0, 1, "Hub", "", "High Speed Single Transaction Translator"},
        {9, 0, 2, "Hub", "", "High Speed Multiple Transaction Translators"},
        {9, 0, 3, "Hub", "", "SuperSpeed"},
        {9, 0, 0, "Hub", "", "Full/Low Speed"},
        {220, 1, 1, "Diagnostic Device", "Reprogrammable Diagnostic Device",
         "USB2 Compliance Device"},
        {220, 2, 2, "Diagnostic Device", "Unknown", "Unknown"},
        {224, 1, 1, "Wireless Controller", "RF Controller", "Bluetooth Programming Interface"},
        {239, 2, 1, "Miscellaneous", "Common Class", "Interface Association"},
        {239, 1, 0, "Miscellaneous", "Unknown", "Unknown"},
        {255, 3, 7, "Vendor-specific", "Vendor-specific", ""},
        {8, 6, 80, "Unknown", "", ""},
    };
    for (const auto& row : rows) {
        expectNames(MLBusDeviceClass(row.classNumber, row.subclassNumber, row.protocolNumber), row);
    }
}

TEST(MLBusInterfaceClass, NamesFollowTheInterfaceClassTable) {
    // A subclass without a name of its own is not treated alike in every class: Audio 4 gives
    // "Unknown", HID 0 an empty name and Communications-Data 0 a text of its own.
    const NameCase rows[] = {
        {1, 1, 0, "Audio", "Control", ""},
        {1, 3, 0, "Audio", "Streaming", ""},
        {1, 4, 0, "Audio", "Unknown", ""},
        {2, 6, 0, "Communications-Control", "", ""},
        {3, 1, 1, "HID", "Boot Interface", ""},
        {3, 0, 0, "HID", "", ""},
        {8, 6, 80, "Mass Storage", "SCSI", ""},
        {8, 7, 0, "Mass Storage", "Unknown", ""},
        {9, 0, 2, "Hub", "", "Multi TT Hub"},
        {9, 0, 3, "Hub", "", ""},
        {10, 6, 0, "Communications-Data", "Ethernet Networking Model", ""},
        {10, 0, 0, "Communications-Data", "Unknown Comm Class Model", ""},
        {14, 3, 0, "Video", "Interface Collection", ""},
        {224, 1, 1, "Wireless Controller", "RF Controller", "Bluetooth Programming Interface"},
        {254, 3, 0, "Application Specific", "Test & Measurement Class", ""},
        {255, 255, 0, "Vendor-specific", "Vendor-specific", ""},
        {4, 0, 0, "Unknown", "", ""},
    };
    for (const auto& row : rows) {
        expectNames(MLBusInterfaceClass(row.classNumber, row.subclassNumber, row.protocolNumber),
                    row);
    }
}

TEST(MLBusClass, SettersRecomputeNamesAndEqualityIsByNumbers) {
    MLBusInterfaceClass c(8, 6, 80);
    // The subclass number 2 outlives the class change below, so the same number reads "ATAPI"
    // under class 8 and "Streaming" under class 1.
    c.setSubclassNumber(2);
    EXPECT_EQ(c.subclassName(), "ATAPI");
    c.setClassNumber(1);
    EXPECT_EQ(c.className(), "Audio");
    EXPECT_EQ(c.subclassName(), "Streaming");

    // The base object has no names and the derived one does, yet they are equal: only the three
    // numbers count.
    EXPECT_TRUE(MLBusClass(1, 2, 80) == MLBusInterfaceClass(1, 2, 80));
    EXPECT_FALSE(MLBusClass(1, 2, 80) == MLBusInterfaceClass(1, 2, 81));
    EXPECT_FALSE(c.isEqualToClass(nullptr));
    EXPECT_FALSE(MLBusClass(1, 2, 3).className().has_value()); // the base leaves names unset
}

} // namespace
} // namespace moorline
