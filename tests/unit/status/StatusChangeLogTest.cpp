#include "monitor/status/StatusChangeLog.h"

#include <gtest/gtest.h>

using namespace moorline;

namespace {

constexpr const char* kUp = R"({"en0":{"action":"up"},"version":1})";
constexpr const char* kOwnAddress =
    R"({"en0":{"action":"up"},"en7":{"action":"original",)"
    R"("hardMac":"00:E0:4C:68:00:01","softMac":"00:E0:4C:68:00:01"}})";
constexpr const char* kDownCloned =
    R"({"en0":{"action":"down"},"en7":{"action":"specify",)"
    R"("hardMac":"00:E0:4C:68:00:01","softMac":"A4:83:E7:11:22:33"}})";
constexpr const char* kDownOwn = R"({"en0":{"action":"down"},"en7":{"action":"original",)"
                                 R"("hardMac":"00:E0:4C:68:00:01","softMac":"00:E0:4C:68:00:01"}})";

MonitorStatus status(const std::string& dock, const std::string& applied,
                     const std::string& reason = "") {
    MonitorStatus s;
    s.dockName = dock;
    s.dockModel = dock.empty() ? "" : "HV3100A";
    s.dockDevices.resize(dock.empty() ? 0 : 9);
    s.dockInterface = "en7";
    s.appliedConfiguration = applied;
    s.noDockReason = reason;
    if (reason == MonitorStatus::kNoAdapter)
        s.dockModel = "HV3100A";
    return s;
}

std::vector<std::string> texts(const std::vector<StatusChangeLog::Line>& lines) {
    std::vector<std::string> result;
    for (const auto& line : lines)
        result.push_back(line.text);
    return result;
}

} // namespace

TEST(StatusChangeLog, OneLinePerChangeOfTheSessionAndTheNetwork) {
    const std::string dock = "HV3100A-00E04C680001";
    struct Case {
        const char* what;
        MonitorStatus before, after;
        std::vector<std::string> lines;
    } cases[] = {
        {"nothing changed", status("", kUp), status("", kUp), {}},
        {"docked with link and clone",
         status("", kUp),
         status(dock, kDownCloned),
         {"Dock recognised: HV3100A-00E04C680001 (model HV3100A, 9 devices, adapter en7)",
          "Wi-Fi taken down: en0", "Address cloned: en7 now carries A4:83:E7:11:22:33"}},
        {"link lost: everything back",
         status(dock, kDownCloned),
         status(dock, kOwnAddress),
         {"Wi-Fi brought up: en0", "Address restored: en7 carries its own 00:E0:4C:68:00:01"}},
        {"clone switched off",
         status(dock, kDownCloned),
         status(dock, kDownOwn),
         {"Address restored: en7 carries its own 00:E0:4C:68:00:01"}},
        {"undocked: the adapter went with the dock",
         status(dock, kDownCloned),
         status("", kUp),
         {"Dock lost: HV3100A-00E04C680001", "Wi-Fi brought up: en0",
          "Address no longer cloned: en7 (the adapter is gone)"}},
        {"recognised before the adapter is listed",
         status("", kUp, MonitorStatus::kNoMatch),
         status("", kUp, MonitorStatus::kNoAdapter),
         {"Dock HV3100A recognised, but its Ethernet adapter is not listed yet; the session "
          "starts once it is"}},
        {"the first configuration only brings Wi-Fi up", status("", ""), status("", kUp), {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(texts(StatusChangeLog::changes(c.before, c.after)), c.lines) << c.what;
}

TEST(StatusChangeLog, TheStartLineTellsVersionRootDatabaseAndGate) {
    MonitorStatus s;
    s.version = "1.0.0";
    s.installRoot = "/";
    s.modelDatabaseDate = "2024.06.01";
    s.models = 4;
    const auto line = StatusChangeLog::startLine(s);
    EXPECT_EQ(line.priority, RVNotice::Info);
    EXPECT_EQ(line.text, "Moorline monitor 1.0.0 started: install root /, model database "
                         "2024.06.01 (4 models), kUserDefaultsKeyIsAppLaunched false (idle until "
                         "the application runs)");
}
