// logind's sleep and wake, on a private system bus where the test plays logind.
#include "platform/linux/LogindWorkspace.h"

#include "tests/support/PrivateSystemBus.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sdbus-c++/sdbus-c++.h>

namespace moorline {
namespace {

class LogindWorkspaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bus.started()) << bus.error();
        std::string error;
        workspace = LogindWorkspace::connectSystemBus(&error);
        ASSERT_NE(workspace, nullptr) << error;
        for (const char* name : {kWorkspaceWillSleepNotification, kWorkspaceDidWakeNotification})
            workspace->notificationCenter().addObserver(
                name, [this](const Notification& note) { received.push_back(note.name); });
    }

    // Emits PrepareForSleep(start) from the connection, and waits for the bus to have routed it.
    static void prepareForSleep(sdbus::IConnection& connection, bool start) {
        auto object = sdbus::createObject(connection, LogindWorkspace::kLogindPath);
        object->emitSignal(LogindWorkspace::kPrepareForSleep)
            .onInterface(LogindWorkspace::kManagerInterface)
            .withArguments(start);
        auto busProxy =
            sdbus::createProxy(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus");
        std::string id;
        busProxy->callMethod("GetId").onInterface("org.freedesktop.DBus").storeResultsTo(id);
    }

    // Services the workspace as the main loop does until count notifications arrived.
    void serviceUntil(size_t count) {
        for (int round = 0; round < 200 && received.size() < count; ++round) {
            pollfd fd{workspace->fd(), workspace->events(), 0};
            ::poll(&fd, 1, 25);
            workspace->process();
        }
    }

    test::PrivateSystemBus bus;
    std::unique_ptr<LogindWorkspace> workspace;
    std::vector<std::string> received;
};

TEST_F(LogindWorkspaceTest, PrepareForSleepFromLogindBecomesSleepAndWake) {
    auto impostor = sdbus::createSystemBusConnection();
    auto logind = sdbus::createSystemBusConnection(LogindWorkspace::kLogindName);
    // Only the owner of logind's name is believed.
    prepareForSleep(*impostor, false);
    prepareForSleep(*logind, true);
    prepareForSleep(*logind, false);
    serviceUntil(2);
    EXPECT_EQ(received, (std::vector<std::string>{"NSWorkspaceWillSleepNotification",
                                                  "NSWorkspaceDidWakeNotification"}));
}

TEST(LogindWorkspaceConnectTest, NoBusIsAnErrorNotACrash) {
    const char* previous = getenv("DBUS_SYSTEM_BUS_ADDRESS");
    const std::string saved = previous ? previous : "";
    setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/moorline-bus", 1);
    std::string error;
    EXPECT_EQ(LogindWorkspace::connectSystemBus(&error), nullptr);
    EXPECT_FALSE(error.empty());
    if (previous)
        setenv("DBUS_SYSTEM_BUS_ADDRESS", saved.c_str(), 1);
    else
        unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
}

} // namespace
} // namespace moorline
