#include "common/NotificationCenter.h"
#include "common/NotificationNames.h"

#include <gtest/gtest.h>

using namespace moorline;

TEST(NotificationCenter, DeliversSynchronouslyInRegistrationOrderByName) {
    NotificationCenter center;
    std::vector<std::string> calls;
    center.addObserver(kMLNotificationNameRefreshing, [&](const Notification& n) {
        calls.push_back("network " + std::to_string(std::get<std::uint32_t>(n.object)));
    });
    center.addObserver(kMLNotificationNameWriteLog,
                       [&](const Notification&) { calls.push_back("recorder"); });
    center.addObserver(kMLNotificationNameRefreshing,
                       [&](const Notification&) { calls.push_back("session"); });
    center.post({kMLNotificationNameRefreshing, std::uint32_t{7}, {}});
    EXPECT_EQ(calls, (std::vector<std::string>{"network 7", "session"}));
    center.post({kMLNotificationNameSocket, {}, {}});
    EXPECT_EQ(calls.size(), 2u);
}

TEST(NotificationCenter, ObserversChangedDuringADelivery) {
    NotificationCenter center;
    std::vector<std::string> calls;
    NotificationCenter::Token second = 0, self = 0;
    center.addObserver("n", [&](const Notification&) {
        calls.push_back("first");
        center.removeObserver(second); // not called afterwards in this delivery
        center.addObserver("n", [&](const Notification&) { calls.push_back("added"); });
    });
    second = center.addObserver("n", [&](const Notification&) { calls.push_back("second"); });
    self = center.addObserver("n", [&](const Notification&) {
        calls.push_back("once");
        center.removeObserver(self);
    });
    center.post({"n", {}, {}});
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "once"}));
    calls.clear();
    center.post({"n", {}, {}});
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "added"}));
}
