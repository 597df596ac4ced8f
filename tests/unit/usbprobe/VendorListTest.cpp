/*
 * Pins down how vendor lines are parsed, what a missing file gives, and that ProbeVendorName finds
 * names in the generated resource. The first two tests build their own lists; the last depends on
 * the resource file being in place.
 */
#include "monitor/usbprobe/VendorList.h"
#include "monitor/usbprobe/ProbeDecoderHelpers.h"

#include <gtest/gtest.h>

namespace moorline {
namespace {

TEST(VendorList, ParsesDecimalIdLines) {
    // Five lines leave three entries: 1118 is given twice, the line without a bar is dropped, and
    // the empty id counts as a key.
    VendorList list = VendorList::fromText("1118|Microsoft Corp.\n"
                                           "3034|Realtek|extra field\n"
                                           "no separator\n"
                                           "1118|Microsoft\n"
                                           "|empty id\n");
    EXPECT_EQ(list.nameForVendor("1118"), "Microsoft"); // the later line wins
    EXPECT_EQ(list.nameForVendor("3034"), "Realtek");
    // Ids are matched as text, so the hexadecimal spelling of 1118 finds nothing.
    EXPECT_EQ(list.nameForVendor("0x045e"), "unknown vendor");
    EXPECT_EQ(list.nameForVendor(""), "empty id");
    EXPECT_EQ(list.size(), 3u);
}

TEST(VendorList, MissingFileGivesAnEmptyTable) {
    VendorList list = VendorList::fromFile("/nonexistent/USBVendors.txt");
    EXPECT_EQ(list.size(), 0u);
    EXPECT_EQ(list.nameForVendor("1118"), "unknown vendor");
}

TEST(VendorList, GeneratedResourceIsFoundBesideTheExecutable) {
    // An assertion, not an expectation: without the resource the lookups below would fail with a
    // less telling message.
    ASSERT_TRUE(VendorList::resourcePath().has_value());
    EXPECT_EQ(ProbeVendorName("1118"), "Microsoft Corp.");
    EXPECT_EQ(ProbeVendorName("65534"), "unknown vendor");
}

} // namespace
} // namespace moorline
