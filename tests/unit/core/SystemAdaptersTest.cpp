#include "monitor/core/MLUserManager.h"
#include "platform/linux/LoginConsoleUsers.h"
#include "platform/linux/SystemdServiceManager.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace moorline {
namespace {

TEST(SystemdServiceManagerTest, UnitAndManagerFromThePropertyList) {
    using Args = std::vector<std::string>;
    struct Case {
        std::string plist;
        Args arguments;
    };
    const Case cases[] = {
        // Stopped, never disabled: the job starts again at the next boot or login. The stop is
        // queued, so a job that stops itself is not held until it is killed.
        {"/etc/xdg/autostart/com.varnholt.Moorline.desktop",
         {"--user", "--no-block", "stop", "com.varnholt.Moorline.service"}},
        {"/lib/systemd/system/com.varnholt.process.moorline.service",
         {"--no-block", "stop", "com.varnholt.process.moorline.service"}},
        {"/lib/systemd/system/job", {"--no-block", "stop", "job.service"}},
        // Nothing that systemctl would read as an option or that names no unit.
        {"/lib/systemd/system/--global.service", {}},
        {"/lib/systemd/system/.service", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SystemdServiceManager::unloadArguments(c.plist), c.arguments) << c.plist;
    }
}

TEST(SystemdServiceManagerTest, RunsSystemctlWithoutAShellAndWaits) {
    test::TempDir dir;
    const std::string record = dir / "arguments";
    const std::string tool = dir.writeFile(
        "systemctl", "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > '" + record + "'\n");
    ::chmod(tool.c_str(), 0755);

    SystemdServiceManager manager(tool);
    // A name with shell syntax must arrive as one plain argument.
    manager.unload(dir / "system/a;touch pwned.service");

    std::ifstream in(record);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "--no-block\nstop\na;touch pwned.service\n");
}

TEST(LoginConsoleUsersTest, ListingReadsBackAsTheConsoleUser) {
    using Session = LoginConsoleUsers::Session;
    struct Case {
        std::vector<Session> sessions;
        std::string text;
        std::string consoleUser;
    };
    const Case cases[] = {
        {{}, "", ""},
        {{{"alice", "console", 0}}, "alice    console\n", "alice"},
        {{{"alice", "console", 0}, {"bob", "pts/0", 0}},
         "alice    console\nbob      pts/0\n",
         "alice"},
        {{{"bob", "tty2", 0}}, "bob      tty2\n", ""},
        // A name as wide as the column still gets its separating space.
        {{{"maximilian", "console", 0}}, "maximilian console\n", "maximilian"},
    };
    for (const auto& c : cases) {
        const auto text = LoginConsoleUsers::format(c.sessions);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(MLUserManager::consoleUserFromWho(text), c.consoleUser) << text;
    }
}

TEST(LoginConsoleUsersTest, LoginTimeFollowsTheTerminal) {
    const auto text = LoginConsoleUsers::format({{"carol", "pts/1", 86400 * 365}});
    ASSERT_EQ(text.size(), std::string("carol    pts/1        1971-01-01 00:00\n").size());
    EXPECT_EQ(text.substr(0, 22), "carol    pts/1        ");
    EXPECT_EQ(text.back(), '\n');
}

TEST(LoginConsoleUsersTest, ListingOfThisMachineParses) {
    // Whatever this machine's sessions are, the listing is produced and reads without failure.
    LoginConsoleUsers users;
    const auto text = users.who();
    ASSERT_TRUE(text.has_value());
    EXPECT_TRUE(text->empty() || text->back() == '\n');
    (void)MLUserManager::consoleUserFromWho(text);
}

} // namespace
} // namespace moorline
