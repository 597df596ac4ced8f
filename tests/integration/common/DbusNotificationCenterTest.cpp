#include "platform/linux/DbusNotificationCenter.h"
#include "common/NotificationNames.h"
#include "tests/support/PrivateSystemBus.h"
#include "tests/support/RunProgram.h"

#include <chrono>
#include <gtest/gtest.h>
#include <poll.h>

using namespace moorline;

namespace {

const std::string kPeer = MOORLINE_BIN_DIR "/moorline_notify_peer";

struct BusFixture : testing::Test {
    test::PrivateSystemBus bus;
    std::unique_ptr<DbusNotificationCenter> center;
    std::vector<Notification> received;

    void SetUp() override {
        ASSERT_TRUE(bus.started()) << bus.error();
        std::string error;
        center = DbusNotificationCenter::connectSystemBus(&error);
        ASSERT_TRUE(center) << error;
        center->addObserver(kMLNotificationNameDidChangedMainMenuOption,
                            [this](const Notification& n) { received.push_back(n); });
    }

    // Services the connection as a main loop would, until `count` posts arrived or a generous
    // deadline passed.
    void serviceUntil(size_t count) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (received.size() < count && std::chrono::steady_clock::now() < deadline) {
            pollfd p{center->fd(), center->events(), 0};
            const int timeout = center->timeoutMs();
            ::poll(&p, 1, timeout < 0 || timeout > 200 ? 200 : timeout);
            center->process();
        }
    }
};

} // namespace

TEST_F(BusFixture, PostsFromAnotherProcessArriveWithObjectAndUserInfo) {
    const auto plain =
        test::runProgram(kPeer, {"post", kMLNotificationNameDidChangedMainMenuOption});
    ASSERT_EQ(plain.exitStatus, 0) << plain.error;
    const auto marked = test::runProgram(
        kPeer, {"post", kMLNotificationNameDidChangedMainMenuOption, "BusProbeController"});
    ASSERT_EQ(marked.exitStatus, 0) << marked.error;
    test::runProgram(kPeer, {"post", kMLNotificationNameDidUpdatePatch}); // not observed

    serviceUntil(2);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0],
              (Notification{kMLNotificationNameDidChangedMainMenuOption, std::monostate{}, {}}));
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
    const auto other = test::runProgram(kPeer, {"own", name});
    EXPECT_EQ(other.output.rfind("refused", 0), 0u) << other.output << other.error;
}
