#include "platform/linux/PropertyListUserDefaults.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace moorline {
namespace {

TEST(PropertyListUserDefaultsTest, ValuesSurviveARestart) {
    test::TempDir dir;
    const std::string path = dir / "com.varnholt.Moorline-Process.plist";
    {
        PropertyListUserDefaults defaults(path);
        EXPECT_FALSE(defaults.boolForKey("BusProbeAutoRefresh"));
        defaults.setBool(true, "BusProbeAutoRefresh");
        defaults.setBool(false, "BusProbeSuspended");
        EXPECT_TRUE(defaults.boolForKey("BusProbeAutoRefresh"));
    }
    PropertyListUserDefaults again(path);
    EXPECT_TRUE(again.boolForKey("BusProbeAutoRefresh"));
    EXPECT_FALSE(again.boolForKey("BusProbeSuspended"));
    // The rights of every file in the data directory, where the monitor keeps it.
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0660u);
}

TEST(PropertyListUserDefaultsTest, FilesOfTheWrongShapeStartEmpty) {
    test::TempDir dir;
    const std::string plist = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">";
    for (const std::string& content :
         {std::string("not a property list"), plist + "<array><true/></array></plist>",
          plist + "<dict><key>BusProbeSuspended</key><string>YES</string></dict></plist>"}) {
        SCOPED_TRACE(content);
        PropertyListUserDefaults defaults(dir.writeFile("defaults.plist", content));
        EXPECT_FALSE(defaults.boolForKey("BusProbeSuspended"));
        defaults.setBool(true, "BusProbeAutoRefresh"); // replaces the file with a sound one
        EXPECT_TRUE(PropertyListUserDefaults(defaults.path()).boolForKey("BusProbeAutoRefresh"));
    }
}

} // namespace
} // namespace moorline
