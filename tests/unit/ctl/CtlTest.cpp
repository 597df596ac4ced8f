#include "tests/support/TempDir.h"
#include "tools/ctl/CtlOptions.h"
#include "tools/ctl/EventLogView.h"
#include "tools/ctl/ModelDatabaseView.h"
#include "tools/ctl/StatusReport.h"
#include "tools/ctl/TerminalText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

using namespace moorline;
using Command = CtlOptions::Command;

TEST(CtlOptions, CommandsOptionsAndUsageErrors) {
    struct Case {
        std::vector<std::string> arguments;
        int exitStatus; // -1: parsed
        Command command = Command::Status;
        bool json = false, follow = false;
    } cases[] = {
        {{"status"}, -1, Command::Status},
        {{"status", "--json"}, -1, Command::Status, true},
        {{"--json", "dock"}, -1, Command::Dock, true},
        {{"log", "--follow", "--json"}, -1, Command::Log, true, true},
        {{"models"}, -1, Command::Models},
        {{"--help"}, 0},
        {{"status", "--version"}, 0},
        {{}, 2},
        {{"stat"}, 2},
        {{"status", "dock"}, 2},
        {{"status", "--follow"}, 2},
        {{"log", "-f"}, 2},
    };
    for (const auto& c : cases) {
        std::ostringstream out, err;
        const auto parsed = CtlOptions::parse(c.arguments, out, err);
        const std::string trace = c.arguments.empty() ? "(none)" : c.arguments.front();
        if (c.exitStatus >= 0) {
            ASSERT_TRUE(std::holds_alternative<int>(parsed)) << trace;
            EXPECT_EQ(std::get<int>(parsed), c.exitStatus) << trace;
            EXPECT_EQ(c.exitStatus == 2, !err.str().empty()) << trace;
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<CtlOptions>(parsed)) << trace << err.str();
        const auto& options = std::get<CtlOptions>(parsed);
        EXPECT_EQ(options.command, c.command) << trace;
        EXPECT_EQ(options.json, c.json) << trace;
        EXPECT_EQ(options.follow, c.follow) << trace;
    }
}

TEST(StatusReport, OneScreenOfADockedMonitor) {
    MonitorStatus s;
    s.version = "1.0.0";
    s.installRoot = "/";
    s.appLaunched = s.polling = true;
    s.dockModel = "HV3100A";
    s.dockName = "HV3100A-00E04C680001";
    s.dockDevices = {{0x05e3, 0x0626, 0x02100000, "USB3.1 Hub"}};
    s.wifiInterface = "en0";
    s.wifiAddress = "A4:83:E7:11:22:33";
    s.wifiDown = true;
    s.dockInterface = "en7";
    s.dockInterfaceAddress = "00:E0:4C:68:00:01";
    s.observationsWithoutLink = 2;
    s.linkLive = true;
    s.addressCloned = true;
    s.appliedConfiguration = R"({"en0":{"action":"down"},"en7":{"action":"specify",)"
                             R"("hardMac":"00:E0:4C:68:00:01","softMac":"A4:83:E7:11:22:33"}})";
    s.upload = MonitorStatus::kUploadUnreachable;
    s.uploadHost = "10.0.0.5";
    s.uploadPort = 9999;
    s.uploadUnreachableSince = "2026/01/01-09:00:00.000";
    s.uploadError = "Connection refused";
    s.recordsWaiting = 1;
    s.modelDatabaseDate = "2024.06.01";
    s.models = 4;
    EXPECT_EQ(StatusReport::statusText(s),
              "Moorline monitor 1.0.0 (install root /)\n"
              "Application:   running (kUserDefaultsKeyIsAppLaunched true), polling the bus\n"
              "Dock:          HV3100A-00E04C680001 (model HV3100A, 1 device)\n"
              "Wi-Fi:         en0 A4:83:E7:11:22:33, taken down for the dock\n"
              "Dock adapter:  en7 00:E0:4C:68:00:01, no link for 2 observations (still counted "
              "as linked), carries the Wi-Fi address\n"
              "Applied:       en0 down, en7 gets A4:83:E7:11:22:33\n"
              "Log upload:    10.0.0.5:9999 unreachable since 2026/01/01-09:00:00.000 "
              "(Connection refused); 1 record waiting\n"
              "Models:        database of 2024.06.01, 4 model variants loaded\n"
              "Last fault:    none\n");
    EXPECT_EQ(StatusReport::dockText(s), "Dock HV3100A-00E04C680001 (model HV3100A)\n"
                                         "Adapter: en7 00:E0:4C:68:00:01, no link for 2 "
                                         "observations (still counted as linked), carries the "
                                         "Wi-Fi address\n"
                                         "Devices (1), location and vendor:product:\n"
                                         "  0x02100000  05e3:0626  USB3.1 Hub\n");
}

TEST(StatusReport, WhyNoDockIsRecognised) {
    MonitorStatus s;
    s.dockModel = "HV2200";
    s.polling = true;
    const std::pair<const char*, const char*> cases[] = {
        {MonitorStatus::kGateOff, "the menu-bar application is not running"},
        {MonitorStatus::kNoDatabase, "no dock model database is loaded"},
        {MonitorStatus::kNoMatch, "the last look at the USB bus found no known dock"},
        {MonitorStatus::kNoAdapter, "dock HV2200 is on the USB bus, but its Ethernet adapter"},
    };
    for (const auto& [reason, text] : cases) {
        s.noDockReason = reason;
        EXPECT_EQ(StatusReport::dockText(s).rfind(std::string("No dock recognised: ") + text, 0),
                  0u)
            << StatusReport::dockText(s);
    }
}

TEST(EventLogView, ARecordReadsNumberTimeAndFieldsInOrder) {
    const Json record = {{"Time_Stamp", "2026/01/01-09:00:03.000"},
                         {"PK", "7"},
                         {"Type", "Storage"},
                         {"Connected", "1"},
                         {"Extra", 5},
                         {"Unique_Dock_Name", "HV3100A-00E04C680001"}};
    EXPECT_EQ(EventLogView::recordText(record),
              "#7 2026/01/01-09:00:03.000  Unique_Dock_Name: HV3100A-00E04C680001; Type: "
              "Storage; Connected: 1; Extra: 5");
    EXPECT_EQ(EventLogView::recordText(Json("odd")), "odd");
}

// A device's product string must not be able to drive the terminal it is shown on.
TEST(TerminalText, ControlCharactersAreShownAsQuestionMarks) {
    const std::pair<std::string, std::string> cases[] = {
        {"USB3.1 Hub\tv2\n", "USB3.1 Hub\tv2\n"},
        {"\x1b]0;owned\x07Hub", "?]0;owned?Hub"},
        {"a\x7f\x01"
         "b",
         "a??b"},
        {"csi \xc2\x9b"
         "31m",
         "csi ?31m"},
        {"caf\xc3\xa9 \xc2\xa0", "caf\xc3\xa9 \xc2\xa0"}, // text beyond ASCII stays
    };
    for (const auto& [text, shown] : cases)
        EXPECT_EQ(printableText(text), shown);
}

TEST(ModelDatabaseView, TheSampleDatabaseAndWhatCouldNotBeUsed) {
    const test::TempDir directory;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(MOORLINE_SOURCE_DIR) +
                                                                 "/resources/models"))
        std::filesystem::copy(entry.path(), directory.path());
    const MLVarnholtDockManager::Location location{directory / "info.txt", directory.path()};
    const ModelDatabaseView sample(location);
    ASSERT_TRUE(sample.installed());
    EXPECT_EQ(sample.date(), "2024.06.01");
    ASSERT_EQ(sample.models().size(), 3u);
    EXPECT_EQ(sample.models()[1].name, "HV3100A");
    EXPECT_EQ(sample.models()[1].variants.size(), 2u);
    EXPECT_TRUE(sample.models()[2].variants[0].isThunderbolt);
    EXPECT_TRUE(sample.problems().empty());

    directory.writeFile("info.txt", "2024.07.01\nHV2200\nMissing\n");
    const ModelDatabaseView broken(location);
    EXPECT_EQ(broken.models().size(), 1u);
    ASSERT_EQ(broken.problems().size(), 1u);
    EXPECT_NE(broken.problems()[0].find("Missing"), std::string::npos) << broken.problems()[0];
    EXPECT_EQ(broken.json()["problems"].size(), 1u);

    const ModelDatabaseView none({directory / "nothing/info.txt", directory / "nothing"});
    EXPECT_FALSE(none.installed());
    EXPECT_EQ(none.text(), "No dock model database installed in " + directory / "nothing" + ".\n");
}
