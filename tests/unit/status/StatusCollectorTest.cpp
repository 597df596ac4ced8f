// The status as the collector puts it together from the monitor's parts, without a bus.
#include "common/LogOutput.h"
#include "common/MLConfigurationManager.h"
#include "common/MLPaths.h"
#include "common/NotificationCenter.h"
#include "monitor/core/MLProcess.h"
#include "monitor/core/MLUSBDetector.h"
#include "monitor/core/MLUserManager.h"
#include "monitor/dock/MLVarnholtDockManager.h"
#include "monitor/eventlog/MLEventLogFile.h"
#include "monitor/eventlog/MLLogItem.h"
#include "monitor/eventlog/MLLogRecorder.h"
#include "monitor/status/MonitorStatusCollector.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeDistributedNotificationCenter.h"
#include "platform/fake/FakeServiceManager.h"
#include "platform/fake/FakeStandardDirectories.h"
#include "platform/replay/ReplayUsbHost.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace moorline {
namespace {

struct StatusCollectorFixture : testing::Test {
    test::TempDir root;
    FakeStandardDirectories directories{root.path()};
    MLPaths paths{directories};
    MLConfigurationManager settings{paths, MLConfigurationManager::Variant::Full};
    NotificationCenter center;
    FakeDistributedNotificationCenter distributed;
    FakeServiceManager services;
    ReplayUsbHost usb;
    FakeClock clock;
    MLProcess process{{settings, paths, center, distributed, services, usb,
                       MLUSBDetector::sharedInstance(), MLUserManager::sharedInstance(), clock},
                      {}};
    MLVarnholtDockManager models{MLVarnholtDockManager::locatorForPaths(paths),
                                 [](const std::string&) {}};
    MLEventLogFile logFile{[this] { return paths.logFile(); }};
    MLLogRecorder recorder{logFile, [] { return true; }, center};
    MonitorStatusCollector collector{
        {settings, paths, process, models, recorder, logFile, LogOutput::sharedInstance()}};

    std::uint32_t waiting() { return collector.collect().recordsWaiting; }
    void addToFile(std::initializer_list<int> pks) {
        ASSERT_TRUE(logFile.modifyRecords([&](Json& records) {
            for (const int pk : pks)
                records.push_back({{"PK", std::to_string(pk)}, {"Type", "OS"}});
            return true;
        }));
    }
};

// Records waiting are those in the event log file and those queued for it; the count follows
// the file as the recorder writes it and the upload client removes what it delivered.
TEST_F(StatusCollectorFixture, RecordsWaitingFollowTheEventLog) {
    EXPECT_EQ(waiting(), 0u);
    recorder.queueItem(MLLogItem::initWithDictionaty({{"PK", "9"}, {"Type", "Storage"}}));
    EXPECT_EQ(waiting(), 1u) << "queued, not yet written";
    addToFile({1, 2, 3});
    EXPECT_EQ(waiting(), 4u);
    addToFile({4});
    EXPECT_EQ(waiting(), 5u);
    ASSERT_TRUE(logFile.removeRecordsWithPK(2));
    EXPECT_EQ(waiting(), 4u) << "one delivered";
    for (const int pk : {1, 3, 4})
        logFile.removeRecordsWithPK(pk);
    EXPECT_EQ(waiting(), 1u);
}

} // namespace
} // namespace moorline
