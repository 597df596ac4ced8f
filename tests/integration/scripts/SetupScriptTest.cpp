// scripts/setup installs what is missing without questions, through sudo when not root, and a
// user who may not use sudo is told who can run it.
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace moorline::test {
namespace {

namespace fs = std::filesystem;

// Stand-ins for dpkg-query (every package missing), apt-get and sudo, which, as the real one
// does, drops DEBIAN_FRONTEND from the environment of the command it runs.
class SetupScript : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(::chmod(dir_.path().c_str(), 0755), 0);
        tool("dpkg-query", "exit 1");
        tool("apt-get", "echo \"apt-get DEBIAN_FRONTEND=${DEBIAN_FRONTEND:-} $*\" >>\"$CALLS\"");
        // "sudo -v" only answers from SUDO_ALLOWED and is not logged. Any other command is logged
        // and then run, so one update leaves two lines: "sudo env DEBIAN_FRONTEND=noninteractive
        // apt-get update" and, from apt-get itself, "apt-get DEBIAN_FRONTEND=noninteractive
        // update".
        tool("sudo", "if [ \"$1\" = -v ]; then\n"
                     "    [ \"$SUDO_ALLOWED\" = yes ] && exit 0\n"
                     "    echo \"Sorry, user $(id -un) may not run sudo.\" >&2; exit 1\n"
                     "fi\n"
                     "echo \"sudo $*\" >>\"$CALLS\"\n"
                     "exec env -u DEBIAN_FRONTEND \"$@\"");
        ::close(::open(calls().c_str(), O_CREAT | O_WRONLY, 0666));
        // The umask cuts the mode given to open(), for example 0666 to 0644 under 022, and uid
        // 65534 must be able to append.
        ASSERT_EQ(::chmod(calls().c_str(), 0666), 0);
    }

    // Runs scripts/setup, as nobody when asked and possible.
    ProgramResult setup(bool asNobody, bool sudoAllowed) {
        const std::string script = std::string(MOORLINE_SOURCE_DIR) + "/scripts/setup";
        const std::map<std::string, std::optional<std::string>> environment{
            {"PATH", dir_ / "bin" + ":/usr/sbin:/usr/bin:/sbin:/bin"},
            {"CALLS", calls()},
            {"SUDO_ALLOWED", sudoAllowed ? "yes" : "no"},
            {"DEBIAN_FRONTEND", std::nullopt}};
        // Only root has to change user, and dropping its supplementary groups keeps their rights
        // from the script. Any other user runs the script directly.
        if (asNobody && ::geteuid() == 0)
            return runProgram("setpriv",
                              {"--reuid=65534", "--regid=65534", "--clear-groups", "--", script},
                              environment);
        return runProgram(script, {}, environment);
    }

    std::string calls() const { return dir_ / "calls"; }
    std::string callsMade() const { return dir_.readFile("calls"); }

private:
    void tool(const std::string& name, const std::string& body) {
        const std::string path = dir_.writeFile("bin/" + name, "#!/bin/sh\n" + body + "\n");
        ASSERT_EQ(::chmod(path.c_str(), 0755), 0);
        // The directory exists only once a first tool has been written, so its mode is set after
        // the file's.
        ASSERT_EQ(::chmod((dir_ / "bin").c_str(), 0755), 0);
    }

    TempDir dir_;
};

TEST_F(SetupScript, AsRootAptGetAsksNoQuestions) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root";
    // With sudo refused, a script that asked for it although it is root would not get through.
    const auto result = setup(false, false);
    EXPECT_EQ(result.exitStatus, 0) << result.error;
    const std::string calls = callsMade();
    EXPECT_NE(calls.find("apt-get DEBIAN_FRONTEND=noninteractive update"), std::string::npos)
        << calls;
    EXPECT_NE(calls.find("apt-get DEBIAN_FRONTEND=noninteractive install -y"), std::string::npos)
        << calls;
    EXPECT_EQ(calls.find("sudo"), std::string::npos) << calls;
}

TEST_F(SetupScript, ThroughSudoAptGetStillAsksNoQuestions) {
    // setpriv is needed only to step down from root.
    if (::geteuid() == 0 && !fs::exists("/usr/bin/setpriv"))
        GTEST_SKIP() << "needs setpriv to run as another user";
    const auto result = setup(true, true);
    EXPECT_EQ(result.exitStatus, 0) << result.error;
    const std::string calls = callsMade();
    // The variable has to be an argument of env behind sudo, as one merely exported would be
    // dropped on the way.
    EXPECT_NE(calls.find("sudo env DEBIAN_FRONTEND=noninteractive apt-get update"),
              std::string::npos)
        << calls;
    // The word order tells the two logs apart: apt-get's own line has the variable after the
    // program name, sudo's line has it before. A match therefore shows that the value arrived.
    EXPECT_NE(calls.find("apt-get DEBIAN_FRONTEND=noninteractive install -y"), std::string::npos)
        << calls;
}

TEST_F(SetupScript, AUserWithoutSudoIsToldWhoRunsIt) {
    if (::geteuid() == 0 && !fs::exists("/usr/bin/setpriv"))
        GTEST_SKIP() << "needs setpriv to run as another user";
    const auto result = setup(true, false);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_NE(result.error.find("an administrator runs scripts/setup once"), std::string::npos)
        << result.error;
    // The log stays empty even if the script asked "sudo -v", since that question is not recorded.
    EXPECT_EQ(callsMade(), "") << "nothing may be installed";
}

} // namespace
} // namespace moorline::test
