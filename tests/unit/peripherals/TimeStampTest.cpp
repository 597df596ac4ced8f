#include "common/TimeStamp.h"

#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>

using namespace moorline;

TEST(TimeStamp, LocalTimeWithMilliseconds) {
    const char* old = std::getenv("TZ");
    const std::string saved = old ? old : "";
    setenv("TZ", "UTC", 1);
    tzset();
    using namespace std::chrono;
    // 2021-03-04 05:06:07.089 UTC
    const system_clock::time_point t{milliseconds(1614834367089LL)};
    EXPECT_EQ(formatTimeStamp(t), "2021/03/04-05:06:07.089");
    EXPECT_EQ(formatTimeStamp(system_clock::time_point{milliseconds(-1)}),
              "1969/12/31-23:59:59.999");
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    EXPECT_EQ(formatTimeStamp(t), "2021/03/04-06:06:07.089");
    if (old)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}
