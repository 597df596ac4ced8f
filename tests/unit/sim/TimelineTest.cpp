#include "sim/Timeline.h"
#include "common/MLConfigurationManager.h"
#include "common/MLPaths.h"
#include "common/SettingsKeys.h"
#include "monitor/eventlog/MLEventLogFile.h"
#include "monitor/eventlog/MLLogRecorder.h"
#include "sim/FakeSimNetwork.h"
#include "sim/RecordingNetworkTools.h"
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <sstream>

namespace moorline {
namespace {

MLLogItem record(const std::string& type) {
    MLLogItem item;
    item.setType(type);
    return item;
}

std::size_t count(const std::string& text, const std::string& piece) {
    std::size_t n = 0;
    for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++n;
    return n;
}

TEST(Timeline, ShowsEveryRecordWrittenAlsoThoseGoneBeforeItLooks) {
    MLPaths& paths = MLPaths::sharedInstance(); // under the test program's temporary root
    MLConfigurationManager& settings = MLConfigurationManager::sharedInstance();
    settings.reload();
    settings.setBool(true, kAutoUploadLog);
    const Scenario::Link wifi{"en0", "Wi-Fi", "a4:83:e7:11:22:33"};
    const Scenario::Link adapter{"en7", "USB 10/100/1000 LAN", "00:e0:4c:68:00:01"};
    FakeSimNetwork network(wifi, adapter);
    RecordingNetworkTools tools(network.tools());
    std::ostringstream out;
    MLLogRecorder& recorder = MLLogRecorder::sharedInstance();
    MLEventLogFile& log = MLEventLogFile::sharedInstance();
    {
        Timeline timeline(out, settings, paths, tools, network, wifi, adapter);
        timeline.observe(0, "start", false);

        // Written, then one sent and removed by the upload client before the observation.
        recorder.queueItems(std::vector{record("OS"), record("Storage"), record("Display")});
        recorder.forceWrite();
        log.removeRecordsWithPK(0);
        timeline.observe(1, "tick", false);
        EXPECT_EQ(count(out.str(), "] event record "), 3u) << out.str();
        EXPECT_NE(out.str().find("[tick   1] event record 0 written: Type=OS\n"), std::string::npos)
            << out.str();
        EXPECT_EQ(timeline.states().back()["records"], 2);

        // Nothing new: nothing shown again, however many records wait.
        timeline.observe(2, "tick", false);
        EXPECT_EQ(count(out.str(), "] event record "), 3u) << out.str();
        EXPECT_EQ(timeline.states().back()["records"], 2);
    }
    // Gone with its timeline, the observer no longer runs.
    recorder.queueItem(record("Late"));
    recorder.forceWrite();
    EXPECT_EQ(count(out.str(), "] event record "), 3u);
}

} // namespace
} // namespace moorline
