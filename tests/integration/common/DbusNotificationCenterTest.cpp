/*
 * Runs the notification center against a private system bus, with helper processes as the other
 * party. The fixture starts the bus, connects one center and collects the notifications of a
 * single name in a vector. Tests post from the helper or from the center itself, then pump the
 * connection in their own thread through service() before they look at what arrived. The last test
 * builds its own bus and center, because it needs other users and replaced account files.
 */
#include "platform/linux/DbusNotificationCenter.h"
#include "common/ChildProcess.h"
#include "common/NotificationNames.h"
#include "tests/integration/netns/NetnsSandbox.h"
#include "tests/support/PrivateSystemBus.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <poll.h>
#include <sstream>
#include <sys/mount.h>
#include <unistd.h>

using namespace moorline;

namespace {

const std::string kPeer = MOORLINE_BIN_DIR "/moorline_notify_peer";

// Declared ahead because the fixture's serviceUntil() calls it.
void service(DbusNotificationCenter& center, const std::function<bool()>& done);

struct BusFixture : testing::Test {
    // Declared before the center, so the bus is up before anything connects and is destroyed only
    // after the connection is gone.
    test::PrivateSystemBus bus;
    std::unique_ptr<DbusNotificationCenter> center;
    std::vector<Notification> received;

    // A failed assertion here makes googletest skip the test body, so tests may use the center
    // without checking it.
    void SetUp() override {
        ASSERT_TRUE(bus.started()) << bus.error();
        std::string error;
        center = DbusNotificationCenter::connectSystemBus(&error);
        ASSERT_TRUE(center) << error;
        center->addObserver(kMLNotificationNameDidChangedMainMenuOption,
                            [this](const Notification& n) { received.push_back(n); });
    }

    // Also returns when the deadline passes, so callers must assert the size before they index
    // into the vector.
    void serviceUntil(size_t count) {
        service(*center, [&] { return received.size() >= count; });
    }
};

// Services the connection as a main loop would, until the condition holds or a generous
// deadline passed.
void service(DbusNotificationCenter& center, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        pollfd p{center.fd(), center.events(), 0};
        // A negative timeout means no limit to poll(). Waits are capped at 200 ms so that the
        // condition and the deadline are looked at again: -1 and 5000 both become 200, while 50
        // stays 50. The center is processed even if poll() timed out, since its own timeout may be
        // what ran out.
        const int timeout = center.timeoutMs();
        ::poll(&p, 1, timeout < 0 || timeout > 200 ? 200 : timeout);
        center.process();
    }
}

} // namespace

TEST_F(BusFixture, PostsFromAnotherProcessArriveWithObjectAndUserInfo) {
    const auto plain =
        test::runProgram(kPeer, {"post", kMLNotificationNameDidChangedMainMenuOption});
    ASSERT_EQ(plain.exitStatus, 0) << plain.error;
    // The helper has exited before the next one starts, which fixes the order the two results are
    // compared in.
    const auto marked = test::runProgram(
        kPeer, {"post", kMLNotificationNameDidChangedMainMenuOption, "BusProbeController"});
    ASSERT_EQ(marked.exitStatus, 0) << marked.error;
    test::runProgram(kPeer, {"post", kMLNotificationNameDidUpdatePatch}); // not observed

    serviceUntil(2);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0],
              (Notification{kMLNotificationNameDidChangedMainMenuOption, std::monostate{}, {}}));
    // The user info is not on the helper's command line; the helper adds it itself when it is
    // given an object.
    EXPECT_EQ(received[1], (Notification{kMLNotificationNameDidChangedMainMenuOption,
                                         std::string("BusProbeController"),
                                         {{"EnableAutoSwitch", true}}}));
    EXPECT_TRUE(received[1].hasStringObject(kMLNotificationObjectBusProbeController));
}

TEST_F(BusFixture, OwnPostsComeBackAndAnEmptyObjectIsStillAnObject) {
    center->post(kMLNotificationNameDidChangedMainMenuOption, std::string());
    center->post(kMLNotificationNameDidChangedMainMenuOption, std::nullopt,
                 {{"EnableMacClone", false}});
    ASSERT_TRUE(center->flush());
    serviceUntil(2);
    ASSERT_EQ(received.size(), 2u);
    // An empty string must not collapse into "no object", which the second post stands for.
    EXPECT_EQ(received[0].object, NotificationObject(std::string()));
    EXPECT_EQ(received[1].object, NotificationObject(std::monostate{}));
    EXPECT_EQ(received[1].userInfo, (UserInfo{{"EnableMacClone", false}}));
}

TEST_F(BusFixture, AWellKnownNameHasOneOwner) {
    const std::string name = "com.varnholt.process.moorline";
    EXPECT_FALSE(center->isNameOwned(name));
    std::string error;
    ASSERT_TRUE(center->ownName(name, &error)) << error;
    EXPECT_TRUE(center->isNameOwned(name));
    // Asked from a second process while the center still holds the name. The rfind() at position 0
    // tests that the output starts with "refused".
    const auto other = test::runProgram(kPeer, {"own", name});
    EXPECT_EQ(other.output.rfind("refused", 0), 0u) << other.output << other.error;
}

// Exit requests from other users, posted by a second process under their user ids, against an
// account database of the test's own (bound over /etc/passwd and /etc/group in a private mount
// namespace): only root and members of the group moorline get through; the others are ignored
// with one line naming the user id. The ids are Debian's fixed system ones (daemon, bin, sys,
// nobody), which the bus, outside the namespace, knows as users and lets connect.
TEST(AdministratorObservers, SeeOnlyPostsOfRootAndTheGroupMoorline) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "posting under other user ids needs root";
    test::PrivateSystemBus bus;
    ASSERT_TRUE(bus.started()) << bus.error();
    ASSERT_TRUE(bus.openToOtherUsers());
    test::TempDir accounts;
    const std::string passwd = accounts.writeFile("passwd", "root:x:0:0::/root:/bin/sh\n"
                                                            "member:x:1:1::/:/bin/false\n"
                                                            "outsider:x:2:2::/:/bin/false\n"
                                                            "primary:x:3:4100::/:/bin/false\n");
    // The two ways into the group are kept apart: "member" is listed in the group's line, while
    // "primary" is not and belongs only through the 4100 in its passwd line.
    const std::string group = accounts.writeFile("group", "root:x:0:\n"
                                                          "member:x:1:\n"
                                                          "outsider:x:2:\n"
                                                          "moorline:x:4100:member\n");
    test::runInFreshNetworkNamespace([&] {
        ASSERT_EQ(::mount(passwd.c_str(), "/etc/passwd", nullptr, MS_BIND, nullptr), 0);
        ASSERT_EQ(::mount(group.c_str(), "/etc/group", nullptr, MS_BIND, nullptr), 0);
        std::string error;
        auto center = DbusNotificationCenter::connectSystemBus(&error);
        ASSERT_TRUE(center) << error;
        int posted = 0;
        int accepted = 0;
        // The plain observer sees refused posts too. It tells the loop that a post has arrived, so
        // that a missing administrator call means refusal and not delay.
        center->addObserver(kMLNotificationNameWillNeedExit,
                            [&](const Notification&) { ++posted; });
        center->addAdministratorObserver(kMLNotificationNameWillNeedExit,
                                         [&](const Notification&) { ++accepted; });

        struct Case {
            unsigned uid;
            bool accepted;
        };
        const Case cases[] = {
            {0, true},      // root
            {1, true},      // a supplementary member of moorline
            {2, false},     // not a member
            {3, true},      // moorline is the account's primary group
            {65534, false}, // no account here at all
        };
        ::testing::internal::CaptureStdout();
        for (const auto& c : cases) {
            const std::string id = std::to_string(c.uid);
            // A name of its own for each case, so one case's release cannot end the next case's
            // poster.
            const std::string done = "done-" + id;
            ChildProcess::Options options;
            options.path = "setpriv";
            options.searchPath = true;
            // The group id equals the user id and supplementary groups are cleared, so no poster
            // runs with group 4100. Users 1 and 3 can be accepted only through the account files,
            // not through the groups of their process.
            options.arguments = {"--reuid=" + id,
                                 "--regid=" + id,
                                 "--clear-groups",
                                 "--",
                                 MOORLINE_BIN_DIR "/moorline_notify_peer",
                                 "post-and-stay",
                                 kMLNotificationNameWillNeedExit,
                                 done};
            auto poster = ChildProcess::start(options, &error);
            ASSERT_TRUE(poster) << error;
            // Read after the start without losing a post, as the center is not serviced in
            // between.
            const int before = posted;
            const int acceptedBefore = accepted;
            service(*center, [&] { return posted > before; });
            EXPECT_EQ(posted, before + 1) << "uid " << id;
            EXPECT_EQ(accepted - acceptedBefore, c.accepted ? 1 : 0) << "uid " << id;
            // The poster stays on the bus until this arrives, so the sender still exists while its
            // request is judged. Without it wait() would have nothing to end on.
            center->post(done);
            ASSERT_TRUE(center->flush());
            EXPECT_EQ(poster->wait(), 0) << "uid " << id;
        }
        std::istringstream log(::testing::internal::GetCapturedStdout());
        std::vector<std::string> ignored;
        for (std::string line; std::getline(log, line);)
            if (line.find("Ignored") != std::string::npos)
                ignored.push_back(line);
        // Of five posts, those of users 0, 1 and 3 are accepted, leaving two lines in the order of
        // the cases: 2, then 65534.
        ASSERT_EQ(ignored.size(), 2u);
        EXPECT_NE(ignored[0].find(std::string("Ignored ") + kMLNotificationNameWillNeedExit +
                                  " from user id 2:"),
                  std::string::npos)
            << ignored[0];
        EXPECT_NE(ignored[1].find("from user id 65534:"), std::string::npos) << ignored[1];
    });
}
