#include "monitor/core/MLUserManager.h"
#include "common/NotificationCenter.h"
#include "common/NotificationNames.h"
#include "platform/fake/FakeConsoleUsers.h"

#include <gtest/gtest.h>

namespace moorline {
namespace {

TEST(MLUserManagerTest, ConsoleUserFromWhoListing) {
    struct Case {
        const char* name;
        std::optional<std::string> who;
        std::string user;
    };
    const Case cases[] = {
        {"no output", std::nullopt, ""},
        {"empty output", "", ""},
        {"one console login", "alice    console  Dec 15 04:14\n", "alice"},
        {"terminal logins only", "bob      ttys000  Dec 15 04:14\nbob      ttys001  Dec 15\n", ""},
        {"console after a terminal", "bob      ttys000  Dec 15\ncarol    console  Dec 15\n",
         "carol"},
        {"first console wins", "dave     console  Dec 15\nerin     console  Dec 15\n", "dave"},
        {"setup assistant is nobody", "_mbsetupuser console  Dec 15\n", ""},
        {"setup assistant skipped", "_mbsetupuser console  Dec 15\nfrank    console  Dec 15\n",
         "frank"},
        {"name followed only by spaces", "gina     \nhank     console\n", "hank"},
        {"single field", "ivan\n", ""},
        {"console later on the line is not the terminal", "jack ttys002 console\n", ""},
        {"tabs do not separate fields", "kim\tconsole\n", ""},
        {"no trailing newline", "leo console", "leo"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MLUserManager::consoleUserFromWho(c.who), c.user) << c.name;
    }
}

TEST(MLUserManagerTest, DetectsOnEveryWriteLogPostWhileAttached) {
    NotificationCenter center;
    FakeConsoleUsers who(std::string("alice    console\n"));
    MLUserManager users(center, &who);
    const Notification writeLog{kMLNotificationNameWriteLog, std::uint32_t{7}, {}};

    EXPECT_EQ(users.userName(), std::nullopt); // nothing known before the first detection
    users.startScheduledDetect();
    users.startScheduledDetect(); // a second start must not attach twice
    EXPECT_TRUE(users.isScheduledDetect());
    center.post(writeLog);
    EXPECT_EQ(who.calls(), 1);
    EXPECT_EQ(users.userName(), "alice");

    who.setText(std::nullopt); // who could not run: nobody
    center.post(writeLog);
    EXPECT_EQ(users.userName(), "");

    users.terminateScheduledDetect();
    EXPECT_FALSE(users.isScheduledDetect());
    EXPECT_EQ(users.userName(), std::nullopt);
    center.post(writeLog);
    EXPECT_EQ(who.calls(), 2);
    users.terminateScheduledDetect(); // already detached: nothing happens

    users.startScheduledDetect(); // can attach again
    who.setText(std::string("bob console\n"));
    center.post(writeLog);
    EXPECT_EQ(users.userName(), "bob");
}

TEST(MLUserManagerTest, WithoutAUserListingNobodyIsAtTheConsole) {
    NotificationCenter center;
    MLUserManager users(center);
    users.startScheduledDetect();
    center.post(Notification{kMLNotificationNameWriteLog, std::uint32_t{1}, {}});
    EXPECT_EQ(users.userName(), "");
}

} // namespace
} // namespace moorline
