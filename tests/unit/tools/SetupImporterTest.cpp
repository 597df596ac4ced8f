/*
 * Checks the two halves of importing a setup file: SetupFile::open decides whether a file may be
 * read at all, and SetupImporter::settingsFrom turns setup keys into named settings. The first
 * half works on real files whose mode, expected owner and type the tests vary. The second takes
 * Json and returns a list of pairs, with no file involved, so the halves share no state here.
 */
#include "tools/setupimporter/SetupImporter.h"
#include "tools/setupimporter/SetupFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace moorline {
namespace {

namespace fs = std::filesystem;

class SetupFileOpen : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("setupfile_test_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        file_ = (dir_ / "setup.ini").string();
        // The stream closes at the end of this statement. The mode is then set explicitly, because
        // the one given at creation depends on the umask of whoever runs the tests.
        std::ofstream(file_) << "[val]\nLogEnable=1\n";
        ::chmod(file_.c_str(), 0644);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path dir_;
    std::string file_;
    // Files the test creates belong to the effective user, so passing this id to open() makes the
    // owner match.
    const uid_t me_ = ::geteuid();
};

TEST_F(SetupFileOpen, ReadsOnlyAFileNobodyElseCanHaveWritten) {
    const SetupFile good = SetupFile::open(file_, me_);
    EXPECT_EQ(good.status(), SetupFile::Status::Opened);
    ASSERT_NE(good.stream(), nullptr);
    char line[16] = {};
    // Getting the first line shows that the stream stands at the start of the file after the
    // checks.
    ASSERT_NE(std::fgets(line, sizeof line, good.stream()), nullptr);
    EXPECT_STREQ(line, "[val]\n");

    EXPECT_EQ(SetupFile::open((dir_ / "absent").string(), me_).status(),
              SetupFile::Status::Missing);

    // Asking for another owner's id makes the test's own file look foreign, which needs no right
    // to change ownership.
    const SetupFile stranger = SetupFile::open(file_, me_ + 1);
    EXPECT_EQ(stranger.status(), SetupFile::Status::Refused);
    EXPECT_EQ(stranger.stream(), nullptr);
    EXPECT_NE(stranger.reason().find("owned by uid"), std::string::npos);

    // Write permission for the group alone, for others alone and for both; each is enough for a
    // refusal although the owner matches.
    for (mode_t mode : {0664, 0646, 0666}) {
        SCOPED_TRACE(mode);
        ::chmod(file_.c_str(), mode);
        const SetupFile writable = SetupFile::open(file_, me_);
        EXPECT_EQ(writable.status(), SetupFile::Status::Refused);
        EXPECT_EQ(writable.reason(), "is writable by group or others");
    }
    ::chmod(file_.c_str(), 0600);
    // The same file opens again once its mode is tightened, so the mode alone caused the refusals
    // above.
    EXPECT_EQ(SetupFile::open(file_, me_).status(), SetupFile::Status::Opened);
}

TEST_F(SetupFileOpen, RefusesLinksAndSpecialFilesWithoutBlocking) {
    const std::string link = (dir_ / "link.ini").string();
    fs::create_symlink(file_, link);
    // The target is a file that open() accepts when named directly, so the refusal is due to the
    // link itself.
    const SetupFile linked = SetupFile::open(link, me_);
    EXPECT_EQ(linked.status(), SetupFile::Status::Refused);
    EXPECT_EQ(linked.reason(), "is a symbolic link");

    // A FIFO with no writer would block a plain open for ever.
    const std::string fifo = (dir_ / "fifo.ini").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(SetupFile::open(fifo, me_).reason(), "is not a regular file");
    EXPECT_EQ(SetupFile::open(dir_.string(), me_).reason(), "is not a regular file");
}

TEST(SetupImporterSettings, ConvertsEachSetupKey) {
    const Json setup{{"AutoSwitchShowMenu", "no"},
                     {"PassThroughShowMenu", "Yes"},
                     {"ExitShowMenu", "0"},
                     {"AutoSwitchDefault", "False"},
                     {"PassThroughDefault", "true"},
                     {"LogServerIPAddress", "not checked"},
                     {"LogServerPort", "8080"},
                     {"LogEnable", "on"},
                     {"UserUpgrade", "1"}};
    // The comparison covers the order as well as the values. Switches follow the first letter or
    // digit of the text, so "0" gives true and "on" gives false; the port becomes a number and the
    // host is passed on unchecked.
    const std::vector<std::pair<std::string, Json>> expected{
        {"ShowEnableAutoSwitch", false},
        {"ShowEnableMacClone", true},
        {"kUserDefaultsKeyShowExit", true},
        {"EnableAutoSwitch", false},
        {"EnableMacClone", true},
        {"LogHost", "not checked"},
        {"LogServerPort", 8080},
        {"AutoUploadLog", false},
        {"kUserDefaultsKeyIsUpgradeEnable", true},
    };
    EXPECT_EQ(SetupImporter::settingsFrom(setup), expected);
    // An absent key yields no entry instead of a default.
    EXPECT_TRUE(SetupImporter::settingsFrom(Json::object()).empty());
}

TEST(SetupImporterSettings, AppliesOnlyARealPortNumber) {
    // The whole text must be digits and the value must lie between 1 and 65535. A leading zero is
    // still decimal, so "09999" gives 9999, and twenty digits are rejected instead of wrapping
    // round into the range.
    const std::vector<std::pair<std::string, std::optional<int>>> cases{
        {"1", 1},
        {"65535", 65535},
        {"09999", 9999},
        {"0", std::nullopt},
        {"65536", std::nullopt},
        {"100000", std::nullopt},
        {"-1", std::nullopt},
        {"+80", std::nullopt},
        {"80x", std::nullopt},
        {"8 0", std::nullopt},
        {"", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const auto& [text, port] : cases) {
        SCOPED_TRACE(text);
        const auto settings = SetupImporter::settingsFrom(Json{{"LogServerPort", text}});
        // The port is the only key given, so a rejected one leaves the list empty: the setting is
        // dropped, not replaced by some other number.
        if (port)
            EXPECT_EQ(settings,
                      (std::vector<std::pair<std::string, Json>>{{"LogServerPort", *port}}));
        else
            EXPECT_TRUE(settings.empty());
    }
}

} // namespace
} // namespace moorline
