// The rights of the data directory do not depend on which tool runs first nor on its umask.
#include "common/DataDirectoryRights.h"
#include "tests/integration/tools/ToolsFixture.h"

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace moorline::test {
namespace {

using DataDirectoryRightsTest = ToolsFixture;

TEST_F(DataDirectoryRightsTest, WhicheverToolRunsFirstUnderAnyUmask) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "the importer only works as root";
    writeSetup("[val]\nLogEnable=1\n");
    const std::vector<std::vector<std::string>> orders{
        {"Moorline_Controller", "Moorline_SetupImporter"},
        {"Moorline_SetupImporter", "Moorline_Controller"},
        {"Moorline_Controller"},
        {"Moorline_SetupImporter"},
    };
    struct Expected {
        std::string path;
        mode_t mode;
        bool shared; // root and the suite's group
    };
    const std::vector<Expected> expected{
        {"var", 0755, false},
        {"var/lib", 0755, false},
        {"var/lib/moorline", DataDirectoryRights::kDirectoryMode, true},
        {"var/lib/moorline/configuation.plist", DataDirectoryRights::kFileMode, true},
    };
    for (const mode_t umask : {mode_t{077}, mode_t{022}}) {
        for (const auto& order : orders) {
            SCOPED_TRACE(::testing::PrintToString(order) + " umask " + std::to_string(umask));
            std::filesystem::remove_all(root_ / "var");
            const mode_t saved = ::umask(umask);
            for (const auto& program : order)
                EXPECT_EQ(run(program, {"-c", "on"}).exitStatus, 0) << program;
            ::umask(saved);
            for (const auto& e : expected) {
                struct stat st {};
                ASSERT_EQ(::stat((root_ / e.path).c_str(), &st), 0) << e.path;
                EXPECT_EQ(st.st_mode & 07777, e.mode) << e.path;
                if (e.shared) {
                    EXPECT_EQ(st.st_uid, 0u) << e.path;
                    EXPECT_EQ(st.st_gid, DataDirectoryRights::group()) << e.path;
                }
            }
            posts();
        }
    }
}

} // namespace
} // namespace moorline::test
