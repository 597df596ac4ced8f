// moorline-probe on the live bus, where the live bus is a recorded bus's sysfs tree replayed
// by umockdev-run: what the tool prints must be what the same bus gives through the replay
// adapter, once the recording is cut down to what Linux can answer (LinuxBusView).
#include "platform/UsbHost.h"
#include "platform/replay/RecordedBusReader.h"
#include "platform/replay/RecordedBusWriter.h"
#include "tests/integration/umockdev/LinuxBusView.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <regex>
#include <set>

namespace moorline {
namespace {

using test::ProgramResult;
using test::runProgram;

const std::string kProbe = MOORLINE_BIN_DIR "/moorline-probe";
// A sanitizer build's probe starts with umockdev's library preloaded ahead of its runtime.
const std::map<std::string, std::optional<std::string>> kEnvironment = {
    {"ASAN_OPTIONS", "verify_asan_link_order=0"}};

// Recorded buses below the source tree: the sample dock, and the failure cases (a device that
// gives no descriptors is one Linux never lists; a speed Linux cannot tell; a suspended one,
// which Linux shows runtime-suspended and which is probed all the same).
class ProbeOnUmockdevTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        std::string error;
        auto recording =
            RecordedBusReader::readFile(std::string(MOORLINE_SOURCE_DIR "/") + GetParam(), &error);
        ASSERT_TRUE(recording) << error;
        view_ = testing::linuxBusView(*recording);
        ASSERT_FALSE(view_.sysfs.empty());
        bus_ = dir_.writeFile("dock.umockdev", testing::umockdevBusText(view_.sysfs));
        expected_ = dir_.writeFile("expected.json", RecordedBusWriter::write(view_.expected));
    }

    // moorline-probe with these arguments on the testbed's bus.
    ProgramResult live(const std::vector<std::string>& arguments) {
        std::vector<std::string> all = {"-d", bus_, "--", kProbe};
        all.insert(all.end(), arguments.begin(), arguments.end());
        return runProgram(UMOCKDEV_RUN, all, kEnvironment);
    }

    ProgramResult replay(const std::string& recording, const std::vector<std::string>& more = {}) {
        std::vector<std::string> all = {"--replay", recording};
        all.insert(all.end(), more.begin(), more.end());
        return runProgram(kProbe, all, kEnvironment);
    }

    test::TempDir dir_;
    testing::LinuxBusView view_;
    std::string bus_;
    std::string expected_;
};

TEST_P(ProbeOnUmockdevTest, LiveTreesMatchTheBusAsLinuxSeesIt) {
    const ProgramResult probed = live({});
    ASSERT_EQ(probed.exitStatus, 0) << probed.error;
    const ProgramResult reference = replay(expected_);
    ASSERT_EQ(reference.exitStatus, 0) << reference.error;
    EXPECT_EQ(probed.output, reference.output);
    // Strings, hub and BOS descriptors get no answer: the texts say so, nothing crashed.
    EXPECT_TRUE(std::regex_search(probed.output, std::regex("String:   [0-9]+ \\(none\\)\n")));
}

TEST_P(ProbeOnUmockdevTest, JsonCarriesLocationsSpeedsAndDescriptorSections) {
    const ProgramResult probed = live({"--json"});
    ASSERT_EQ(probed.exitStatus, 0) << probed.error;
    const auto devices = nlohmann::json::parse(probed.output, nullptr, false);
    ASSERT_TRUE(devices.is_array()) << probed.output;
    ASSERT_EQ(devices.size(), view_.expected.devices.size());

    for (std::size_t i = 0; i < devices.size(); ++i) {
        const RecordedDevice& expected = view_.expected.devices[i];
        const auto& device = devices[i];
        EXPECT_EQ(device["locationID"], expected.locationID.value) << i;
        if (expected.speed.status == kIOReturnSuccess)
            EXPECT_EQ(device["speed"], expected.speed.value) << i;
        else
            EXPECT_EQ(device["speed"], 255) << i;
        std::set<std::string> sections;
        for (const auto& child : device["nodeData"]["children"])
            if (child.is_object() && child.contains("nodeName"))
                sections.insert(child["nodeName"].get<std::string>());
        EXPECT_TRUE(sections.count("Port Information:")) << i;
        // Every listed device is probed, a runtime-suspended one included.
        EXPECT_EQ(sections.count("Device Descriptor"), 1u) << i;
        if (expected.numberOfConfigurations.value > 0) {
            EXPECT_TRUE(std::any_of(sections.begin(), sections.end(), [](const std::string& s) {
                return s.rfind("Configuration Descriptor", 0) == 0;
            })) << i;
        }
    }
}

TEST_P(ProbeOnUmockdevTest, RecordingTheLiveBusReplaysToTheSameTrees) {
    const std::string recorded = dir_ / "recorded.json";
    const ProgramResult probed = live({"--record", recorded});
    ASSERT_EQ(probed.exitStatus, 0) << probed.error;
    const ProgramResult replayed = replay(recorded);
    ASSERT_EQ(replayed.exitStatus, 0) << replayed.error;
    EXPECT_EQ(replayed.output, probed.output);
}

INSTANTIATE_TEST_SUITE_P(RecordedBuses, ProbeOnUmockdevTest,
                         ::testing::Values("resources/buses/sample-dock.json",
                                           "tests/fixtures/usb/edge-cases.json",
                                           "tests/fixtures/usb/composite.json"));

TEST(ProbeOnEmptyUmockdevBus, PrintsNothing) {
    test::TempDir dir;
    const std::string empty = dir.writeFile("empty.umockdev", "");
    auto live = [&](std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"-d", empty, "--", kProbe});
        return runProgram(UMOCKDEV_RUN, arguments, kEnvironment);
    };
    const ProgramResult probed = live({});
    EXPECT_EQ(probed.exitStatus, 0) << probed.error;
    EXPECT_EQ(probed.output, "");
    const ProgramResult json = live({"--json"});
    EXPECT_EQ(nlohmann::json::parse(json.output, nullptr, false), nlohmann::json::array());
}

} // namespace
} // namespace moorline
