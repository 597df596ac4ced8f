// The status object's D-Bus adapters on a private bus: what the publisher shows is what the
// reader reads, a publication announces exactly the properties it changed, and the reader
// tells a missing bus and a missing monitor apart.
#include "platform/linux/DbusStatusPublisher.h"
#include "platform/linux/DbusStatusReader.h"
#include "platform/linux/StatusProperties.h"
#include "tests/support/PrivateSystemBus.h"

#include <gtest/gtest.h>
#include <sdbus-c++/sdbus-c++.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <poll.h>

namespace moorline {
namespace {

// The well-known bus name the reader looks for. Owning or releasing it is what makes the monitor
// appear to run or not.
constexpr const char* kName = "com.varnholt.process.moorline";

// Every field set to something other than its default.
MonitorStatus fullStatus() {
    MonitorStatus s;
    s.version = "9.8.7";
    s.installRoot = "/tmp/root";
    s.appLaunched = true;
    s.polling = true;
    s.dockModel = "HV3100A";
    s.dockName = "HV3100A-00E04C680001";
    // The second device has an empty name, so a device without one has to survive the trip over
    // the bus as well.
    s.dockDevices = {{0x05e3, 0x0626, 0x02100000, "USB3.1 Hub"}, {0x0bda, 0x8153, 0x02140000, ""}};
    s.noDockReason = "no-adapter";
    s.wifiInterface = "en0";
    s.wifiAddress = "A4:83:E7:11:22:33";
    s.wifiDown = true;
    s.dockInterface = "en7";
    s.dockInterfaceAddress = "00:E0:4C:68:00:01";
    s.linkActive = true;
    s.observationsWithoutLink = 3;
    s.linkLive = true;
    s.addressCloned = true;
    s.appliedConfiguration = R"({"en0":{"action":"down"}})";
    s.upload = MonitorStatus::kUploadUnreachable;
    s.uploadHost = "10.0.0.5";
    s.uploadPort = 9999;
    s.uploadUnreachableSince = "2026/01/01-09:00:00.000";
    s.uploadError = "Connection refused";
    s.recordsWaiting = 12;
    s.modelDatabaseDate = "2024.06.01";
    s.models = 4;
    s.lastFault = "[Alert] interface en7, action specify: refused";
    s.lastFaultTime = "2026/01/01-09:00:01.000";
    return s;
}

// The monitor's side: a connection owning the name with the status object, serviced by hand.
class StatusObject : public ::testing::Test {
protected:
    // The name is requested last, once the status object exists, so a client that finds the name
    // finds the object too.
    void SetUp() override {
        if (!bus.started())
            GTEST_SKIP() << "no private bus: " << bus.error();
        monitor = sdbus::createSystemBusConnection();
        std::string error;
        publisher = DbusStatusPublisher::create(*monitor, &error);
        ASSERT_TRUE(publisher) << error;
        monitor->requestName(kName);
    }

    // Services the monitor's connection until the reader has its answer.
    std::optional<MonitorStatus> readWhileServing(StatusSource::Failure* failure) {
        // The reader waits for a reply that only this thread can give on the monitor's behalf, so
        // it runs on a second thread; on one thread the two would wait for each other. It writes
        // through failure, which the caller may look at only after get() has returned.
        auto answer = std::async(std::launch::async, [failure] {
            DbusStatusReader reader;
            std::string reason;
            return reader.read(failure, &reason);
        });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // A wait of zero milliseconds only asks whether the answer is ready. The deadline ends the
        // serving, not the call: get() below still waits until the read returns by itself.
        while (answer.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready &&
               std::chrono::steady_clock::now() < deadline) {
            // Wakes for bus traffic or after 20 ms, so a finished answer is noticed soon even on a
            // quiet connection.
            pollfd p{monitor->getEventLoopPollData().fd,
                     static_cast<short>(monitor->getEventLoopPollData().events), 0};
            ::poll(&p, 1, 20);
            // Repeated until nothing is pending: messages already moved from the socket to the
            // connection's queue no longer make the descriptor readable, and would sit through the
            // next poll.
            while (monitor->processPendingRequest()) {
            }
        }
        return answer.get();
    }

    // Members are destroyed in reverse order, so the publisher goes before the connection it was
    // created on, and that connection before the bus.
    test::PrivateSystemBus bus;
    std::unique_ptr<sdbus::IConnection> monitor;
    std::unique_ptr<DbusStatusPublisher> publisher;
};

TEST_F(StatusObject, TheReaderReadsWhatThePublisherShows) {
    // Starts as Other, so that None below can only come from the reader.
    auto failure = StatusSource::Failure::Other;
    const auto initial = readWhileServing(&failure);
    ASSERT_TRUE(initial);
    EXPECT_EQ(failure, StatusSource::Failure::None);
    EXPECT_EQ(*initial, MonitorStatus()) << "nothing published yet: the defaults";

    publisher->publish(fullStatus());
    const auto read = readWhileServing(&failure);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, fullStatus()) << read->toJson().dump(2);
}

TEST_F(StatusObject, APublicationAnnouncesTheChangedPropertiesOnly) {
    // Published before the listener's match exists, so the announcement of this large first change
    // is not counted below.
    publisher->publish(fullStatus());
    auto listener = sdbus::createSystemBusConnection();
    std::vector<std::vector<std::string>> announced;
    auto match = listener->addMatch(
        "type='signal',interface='org.freedesktop.DBus.Properties',member='PropertiesChanged',"
        "path='/com/varnholt/Moorline/Status'",
        [&announced](sdbus::Message& message) {
            std::string interface;
            std::map<std::string, sdbus::Variant> changed;
            std::vector<std::string> invalidated;
            message >> interface >> changed >> invalidated;
            std::vector<std::string> names;
            // The map is sorted by key, so the names come out alphabetically whatever order they
            // were sent in; the expected list relies on that.
            for (const auto& [name, value] : changed)
                names.push_back(name);
            announced.push_back(names);
        });
    // The match is in place on the bus once a round trip to the bus has been made.
    listener->getUniqueName();
    // The bus handles the messages of one connection in order, so a reply to GetId means the match
    // request before it has been dealt with.
    sdbus::createProxy(*listener, "org.freedesktop.DBus", "/org/freedesktop/DBus")
        ->callMethod("GetId")
        .onInterface("org.freedesktop.DBus");

    MonitorStatus next = fullStatus();
    next.polling = false;
    next.recordsWaiting = 13;
    publisher->publish(next);
    publisher->publish(next); // unchanged: nothing to announce
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (announced.empty() && std::chrono::steady_clock::now() < deadline) {
        pollfd p{listener->getEventLoopPollData().fd,
                 static_cast<short>(listener->getEventLoopPollData().events), 0};
        ::poll(&p, 1, 20);
        while (listener->processPendingRequest()) {
        }
    }
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_EQ(announced[0], (std::vector<std::string>{"Polling", "RecordsWaiting"}));
}

TEST_F(StatusObject, NoMonitorAndNoBusAreToldApart) {
    // Only the name goes; the connection and the bus stay up, which separates this case from the
    // missing bus below.
    monitor->releaseName(kName);
    DbusStatusReader reader;
    auto failure = StatusSource::Failure::None;
    std::string reason;
    EXPECT_FALSE(reader.read(&failure, &reason));
    EXPECT_EQ(failure, StatusSource::Failure::NotRunning) << reason;

    // The environment belongs to the whole process, so the address is kept and put back for later
    // tests. The variable must be set here, as a std::string cannot be built from a null pointer.
    const std::string address = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
    // The same reader object has to notice the new address, so it may not answer from the
    // connection of its earlier read.
    EXPECT_FALSE(reader.read(&failure, &reason));
    EXPECT_EQ(failure, StatusSource::Failure::NoBus) << reason;
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", address.c_str(), 1);
}

} // namespace
} // namespace moorline
