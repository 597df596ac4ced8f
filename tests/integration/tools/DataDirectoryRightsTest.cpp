// The rights of the data directory do not depend on which tool runs first nor on its umask.
#include "common/DataDirectoryRights.h"
#include "tests/integration/tools/ToolsFixture.h"

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace moorline::test {
namespace {

using DataDirectoryRightsTest = ToolsFixture;

// Eight rounds, four orders of the tools under two umasks, are held against one table of modes and
// owners. A tool that let the umask decide would give different modes in the two halves.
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
    // The two parent directories are checked for their mode alone. Under umask 077 a plain mkdir
    // with mode 0777 yields 0700, so finding 0755 shows that the umask did not decide.
    const std::vector<Expected> expected{
        {"var", 0755, false},
        {"var/lib", 0755, false},
        {"var/lib/moorline", DataDirectoryRights::kDirectoryMode, true},
        {"var/lib/moorline/configuation.plist", DataDirectoryRights::kFileMode, true},
    };
    for (const mode_t umask : {mode_t{077}, mode_t{022}}) {
        for (const auto& order : orders) {
            SCOPED_TRACE(::testing::PrintToString(order) + " umask " + std::to_string(umask));
            // Without this a round would inspect what the previous one left behind, and the order
            // of the tools would no longer matter.
            std::filesystem::remove_all(root_ / "var");
            // Child programs inherit this process's umask. The loop variable hides the function of
            // the same name, hence the leading ::. The old value is put back before the ASSERT
            // below, which may leave the test early.
            const mode_t saved = ::umask(umask);
            for (const auto& program : order) {
                const bool controller = program == "Moorline_Controller";
                EXPECT_EQ(run(program, controller ? std::vector<std::string>{"-c", "on"}
                                                  : std::vector<std::string>{})
                              .exitStatus,
                          0)
                    << program;
            }
            ::umask(saved);
            for (const auto& e : expected) {
                struct stat st {};
                ASSERT_EQ(::stat((root_ / e.path).c_str(), &st), 0) << e.path;
                // The mask drops the file type but keeps the setuid, setgid and sticky bits, so an
                // unexpected one of those fails too.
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

// What the bus keeps to root and the group moorline, the data directory keeps too: a member
// reads and changes the settings, anyone else can neither read them nor list the directory.
TEST_F(DataDirectoryRightsTest, OnlyRootAndTheGroupReachTheData) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "running as other users needs root";
    // Creates the settings with the log upload off, so the member's later "-l on" is a visible
    // change.
    ASSERT_EQ(run("Moorline_Controller", {"-l", "off"}).exitStatus, 0);
    // The temporary root itself is open to all, as / is.
    ASSERT_EQ(::chmod(root_.path().c_str(), 0755), 0);
    const std::string settings = settingsPath();
    const std::string directory = root_ / "var/lib/moorline";
    const auto as = [&](bool member, const std::vector<std::string>& command) {
        std::vector<std::string> arguments{"--reuid=65534", "--regid=65534"};
        // The primary group stays 65534 for both kinds of user. A member differs by one
        // supplementary group, which is then what opens the data.
        arguments.push_back(member ? "--groups=" + std::to_string(DataDirectoryRights::group())
                                   : "--clear-groups");
        arguments.push_back("--");
        arguments.insert(arguments.end(), command.begin(), command.end());
        auto environment = environment_;
        environment["MOORLINE_ROOT"] = root_.path();
        return runProgram("setpriv", arguments, environment);
    };

    EXPECT_NE(as(false, {"cat", settings}).exitStatus, 0) << "an outsider read the settings";
    EXPECT_NE(as(false, {"ls", directory}).exitStatus, 0) << "an outsider listed the directory";

    // The same commands through the same helper now succeed, so the refusals above come from the
    // rights and not from a wrong path or command.
    EXPECT_EQ(as(true, {"cat", settings}).exitStatus, 0);
    const auto changed =
        as(true, {std::string(MOORLINE_BIN_DIR) + "/Moorline_Controller", "-l", "on"});
    EXPECT_EQ(changed.exitStatus, 0);
    EXPECT_EQ(changed.error, "");
    // The local string named settings hides the fixture's method, which is why this-> is needed.
    EXPECT_EQ((*this->settings())["AutoUploadLog"], true) << "a member could not change them";
    posts();
}

} // namespace
} // namespace moorline::test
