#include "monitor/core/MLUSBDetector.h"
#include "tests/unit/core/CoreFakes.h"

#include <gtest/gtest.h>

#include <limits>
#include <thread>

namespace moorline {
namespace {

TEST(MLUSBDetectorTest, PollingCountIsClampedToFive) {
    struct Case {
        std::uint64_t set;
        std::uint64_t stored;
        bool needPolling;
    };
    const Case cases[] = {{0, 0, true},
                          {4, 4, true},
                          {5, 5, false},
                          {6, 5, false},
                          {std::numeric_limits<std::uint64_t>::max(), 5, false}};
    for (const auto& c : cases) {
        MLUSBDetector detector;
        detector.setPollingCount(c.set);
        EXPECT_EQ(detector.pollingCount(), c.stored) << c.set;
        EXPECT_EQ(detector.needPolling(), c.needPolling) << c.set;
    }
}

TEST(MLUSBDetectorTest, ArmingAndEveryArrivalResetTheCount) {
    test::FakeUsbHost host;
    MLUSBDetector detector;
    detector.setPollingCount(5);

    detector.monitorUSBEvent(host);
    EXPECT_EQ(detector.pollingCount(), 0u);
    EXPECT_EQ(host.listenerCount(), 1u);
    detector.monitorUSBEvent(host); // already watching
    EXPECT_EQ(host.listenerCount(), 1u);

    // Arrivals come on the host's own thread.
    detector.setPollingCount(5);
    std::thread eventThread([&] { host.arrive(); });
    eventThread.join();
    EXPECT_EQ(detector.pollingCount(), 0u);
    EXPECT_TRUE(detector.needPolling());

    detector.stopMonitoring();
    EXPECT_EQ(host.listenerCount(), 0u);
    detector.setPollingCount(5);
    host.arrive();
    EXPECT_EQ(detector.pollingCount(), 5u);
}

TEST(MLUSBDetectorTest, FailedRegistrationStillStartsFromZero) {
    test::FakeUsbHost host;
    host.failRegistration = true;
    MLUSBDetector detector;
    detector.setPollingCount(3);
    detector.monitorUSBEvent(host);
    EXPECT_EQ(detector.pollingCount(), 0u);
    EXPECT_EQ(host.listenerCount(), 0u);
}

TEST(MLUSBDetectorTest, DetachesFromTheHostWhenDestroyed) {
    test::FakeUsbHost host;
    {
        MLUSBDetector detector;
        detector.monitorUSBEvent(host);
    }
    EXPECT_EQ(host.listenerCount(), 0u);
    host.arrive(); // no dangling listener
}

} // namespace
} // namespace moorline
