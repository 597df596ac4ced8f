// The record of what NetworkManager holds for the monitor: read back after a crash, so a file of
// the wrong shape or in a directory others may write must not steer what is undone.
#include "platform/linux/NetworkManagerRecord.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace moorline {
namespace {

namespace fs = std::filesystem;

const NetworkManagerRecord kHeld{
    {"wlp2s0"},
    {{"enx00e04c680001", "6f1c3a52-8f47-4c63-9d4e-1a2b3c4d5e07",
      "/etc/NetworkManager/system-connections/Dock.nmconnection", "permanent"},
     {"enx00e04c680002", "0b5e1f3a-0000-4000-8000-000000000002", "", std::nullopt}}};

TEST(NetworkManagerRecord, SavedRecordIsReadBackAndAnEmptyOneRemovesTheFile) {
    test::TempDir dir;
    const std::string directory = dir / "run/moorline";
    ASSERT_TRUE(NetworkManagerRecord::save(directory, kHeld));
    struct stat info {};
    ASSERT_EQ(::stat(directory.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(NetworkManagerRecord::load(directory), kHeld);

    ASSERT_TRUE(NetworkManagerRecord::save(directory, {}));
    EXPECT_FALSE(fs::exists(directory + "/" + NetworkManagerRecord::kFileName));
    EXPECT_TRUE(NetworkManagerRecord::load(directory).empty());
}

TEST(NetworkManagerRecord, EntriesOfTheWrongShapeAreLeftOut) {
    struct Case {
        const char* json;
        NetworkManagerRecord expected;
    };
    const Case cases[] = {
        {R"([1, 2])", {}},
        {R"({"unmanaged": "wlp2s0", "profiles": {}})", {}},
        {R"({"unmanaged": ["wlp2s0", 7, "", null]})", {{"wlp2s0"}, {}}},
        // No device or uuid: nothing to put back; filename and address may be missing.
        {R"({"profiles": [{"device": "en7"}, {"uuid": "u"}, {"device": "", "uuid": "u"}, 3,
                          {"device": "en7", "uuid": "u", "filename": 5, "address": false}]})",
         {{}, {{"en7", "u", "", std::nullopt}}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NetworkManagerRecord::fromJson(Json::parse(c.json)), c.expected) << c.json;
    }
}

TEST(NetworkManagerRecord, ADirectoryOthersMayWriteIsNeitherReadNorWritten) {
    test::TempDir dir;
    const std::string directory = dir / "run/moorline";
    ASSERT_TRUE(NetworkManagerRecord::save(directory, kHeld));
    ::chmod(directory.c_str(), 0777);
    EXPECT_TRUE(NetworkManagerRecord::load(directory).empty());
    EXPECT_FALSE(NetworkManagerRecord::save(directory, kHeld));

    // A link in its place is not followed.
    const std::string elsewhere = dir / "elsewhere";
    fs::create_directories(elsewhere);
    ::chmod(elsewhere.c_str(), 0700);
    fs::create_directory_symlink(elsewhere, dir / "link");
    EXPECT_FALSE(NetworkManagerRecord::save(dir / "link", kHeld));
    EXPECT_FALSE(fs::exists(elsewhere + "/" + NetworkManagerRecord::kFileName));
}

} // namespace
} // namespace moorline
