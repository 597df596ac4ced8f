// The dock options of moorline-probe, run as a program on recordings of the sample docks: where
// the dock hangs, which database names it, and what the probe says about a database it cannot
// use.
#include "common/Json.h"
#include "common/MLPaths.h"
#include "common/PropertyList.h"
#include "monitor/dock/MLVarnholtDockManager.h"
#include "platform/linux/LinuxStandardDirectories.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace moorline {
namespace {

namespace fs = std::filesystem;

const std::string kSampleBus = MOORLINE_SOURCE_DIR "/resources/buses/sample-dock.json";

std::string fixture(const std::string& name) {
    return MOORLINE_SOURCE_DIR "/tests/fixtures/usb/" + name;
}

std::string firstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

long lineCount(const std::string& text) {
    return std::count(text.begin(), text.end(), '\n');
}

// The "PortNumber" of every node of a model's first variant, roots first, then the nodes below
// them in pre-order ("root" for a root without one, "any" for a node below without one).
std::vector<std::string> portsOfNodes(const Json& model) {
    std::vector<std::string> roots, below;
    std::vector<const Json*> stack;
    for (const auto& root : model["UsbTree"][0]["UsbTree"]) {
        roots.push_back(root.value("PortNumber", "root"));
        if (root.contains("Subdevice"))
            for (auto it = root["Subdevice"].rbegin(); it != root["Subdevice"].rend(); ++it)
                stack.push_back(&*it);
        while (!stack.empty()) {
            const Json* node = stack.back();
            stack.pop_back();
            below.push_back(node->value("PortNumber", "any"));
            if (node->contains("Subdevice"))
                for (auto it = (*node)["Subdevice"].rbegin(); it != (*node)["Subdevice"].rend();
                     ++it)
                    stack.push_back(&*it);
        }
    }
    roots.insert(roots.end(), below.begin(), below.end());
    return roots;
}

class ProbeRecognizeTest : public ::testing::Test {
protected:
    // The model directory of the install root, as the probe resolves it.
    std::string modelDirectory() const { return paths_.modelDirectory().value(); }

    test::ProgramResult probe(const std::vector<std::string>& arguments) const {
        return test::runProgram(MOORLINE_BIN_DIR "/moorline-probe", arguments,
                                {{"MOORLINE_ROOT", root_.path()}});
    }
    test::ProgramResult recognize(const std::string& bus) const {
        return probe({"--replay", bus, "--recognize"});
    }

    void installSampleDatabase() const {
        ASSERT_TRUE(MLVarnholtDockManager::installSampleDatabaseIfMissing(
            MOORLINE_SOURCE_DIR "/resources/models",
            MLVarnholtDockManager::locatorForDirectory(modelDirectory())()));
    }
    void writeModelFile(const std::string& name, const std::string& bytes) const {
        std::ofstream(fs::path(modelDirectory()) / name, std::ios::binary) << bytes;
    }

    test::TempDir root_;
    LinuxStandardDirectories directories_{root_.path(), root_ / "home"};
    MLPaths paths_{directories_};
};

TEST_F(ProbeRecognizeTest, SampleDatabaseNamesTheSampleDockAndItsOtherRevision) {
    EXPECT_EQ(recognize(kSampleBus).output, "No dock recognised\n");
    installSampleDatabase();
    const auto full = recognize(kSampleBus);
    EXPECT_EQ(full.exitStatus, 0);
    EXPECT_EQ(full.output, "Model: HV3100A\n"
                           "0x02400000 045e:0900\n"
                           "0x02410000 045e:0902\n"
                           "0x02411000 045e:090c\n"
                           "0x02420000 045e:07c6\n"
                           "0x01400000 045e:0901\n"
                           "0x01410000 045e:0903\n"
                           "0x01430000 045e:0904\n"
                           "0x01440000 045e:0905\n");
    EXPECT_EQ(full.error, "");

    // The revision without card reader and extender matches the model's second variant.
    Json bus = Json::parse(std::ifstream(kSampleBus));
    Json kept = Json::array();
    for (const auto& device : bus["devices"]) {
        if (device["locationID"] != "0x02411000" && device["locationID"] != "0x01430000")
            kept.push_back(device);
    }
    bus["devices"] = kept;
    const std::string smaller = root_.writeFile("smaller.json", bus.dump());
    const auto revision = recognize(smaller);
    EXPECT_EQ(revision.exitStatus, 0);
    EXPECT_EQ(firstLine(revision.output), "Model: HV3100A");
    EXPECT_EQ(lineCount(revision.output), 7);
}

// Users plug docks into any port of the laptop and into hubs of monitors, KVM switches and
// desktops: the same dock is the same model wherever it hangs.
TEST_F(ProbeRecognizeTest, ShippedModelsNameADockOnAnyPortAndBehindAHub) {
    installSampleDatabase();
    const struct {
        std::string recording;
        const char* model;
        long devices;
    } cases[] = {
        {kSampleBus, "HV3100A", 8},
        {fixture("sample-dock-port2.json"), "HV3100A", 8},
        {fixture("sample-dock-behind-hub.json"), "HV3100A", 8},
        {fixture("hv2200-port4.json"), "HV2200", 5},
        // Its tree is also the second variant of HV3100A: only a port-free HV2200 keeps it.
        {fixture("hv2200-port2.json"), "HV2200", 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.recording);
        const auto result = recognize(c.recording);
        EXPECT_EQ(result.exitStatus, 0) << result.error;
        EXPECT_EQ(firstLine(result.output), std::string("Model: ") + c.model);
        EXPECT_EQ(lineCount(result.output), c.devices + 1);
    }
}

TEST_F(ProbeRecognizeTest, ExportedModelNamesTheDockWhereverItWasExportedAndPlugged) {
    const struct {
        std::string recording;
        std::vector<std::string> roots;
    } exports[] = {
        {kSampleBus, {"02400000", "0x01400000"}},
        {fixture("sample-dock-behind-hub.json"), {"02130000", "01130000"}},
    };
    for (const auto& exported : exports) {
        SCOPED_TRACE(exported.recording);
        std::vector<std::string> arguments = {"--replay", exported.recording, "--export-model",
                                              "My Dock"};
        for (const auto& root : exported.roots) {
            arguments.push_back("--at");
            arguments.push_back(root);
        }
        const auto model = probe(arguments);
        ASSERT_EQ(model.exitStatus, 0) << model.error;
        // Ports inside the dock's tree are kept; the roots' ports (the host's, or the hub's in
        // front) are not.
        const auto parsed = parsePropertyList(model.output);
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(portsOfNodes(*parsed),
                  (std::vector<std::string>{"root", "root", "1", "1", "2", "1", "3", "4"}));
        writeModelFile("MyDock.plist", model.output);
        writeModelFile("info.txt", "2024.06.01\nMyDock\n");
        for (const std::string& plugged : {kSampleBus, fixture("sample-dock-port2.json"),
                                           fixture("sample-dock-behind-hub.json")}) {
            SCOPED_TRACE(plugged);
            const auto result = recognize(plugged);
            EXPECT_EQ(result.exitStatus, 0) << result.error;
            EXPECT_EQ(firstLine(result.output), "Model: My Dock");
            EXPECT_EQ(lineCount(result.output), 9);
        }
    }
}

TEST_F(ProbeRecognizeTest, RecognizeSaysOnStandardErrorWhyTheDatabaseGaveNothing) {
    installSampleDatabase();
    writeModelFile("info.txt", "2024.06.01\rHV2200\rHV3100A\r");
    const auto result = recognize(kSampleBus);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.output, "No dock recognised\n");
    const std::string index = (fs::path(modelDirectory()) / "info.txt").string();
    EXPECT_EQ(result.error, "moorline-probe: Model index " + index +
                                ": no model loaded: its lines end in \"\\r\" alone; lines must "
                                "end in \"\\n\"\n");
}

TEST_F(ProbeRecognizeTest, MalformedDockOptionsAreRefused) {
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {"--at", "0x02400000"},
             {"--export-model", "X"},
             {"--export-model", "X", "--at", "nothex"},
             {"--recognize", "--export-model", "X", "--at", "0x02400000"},
             {"--export-model", "X", "--at", "0x02999000"}}) {
        SCOPED_TRACE(arguments.back());
        std::vector<std::string> all = {"--replay", kSampleBus};
        all.insert(all.end(), arguments.begin(), arguments.end());
        const auto result = probe(all);
        EXPECT_NE(result.exitStatus, 0);
        EXPECT_EQ(result.output, "");
    }
}

} // namespace
} // namespace moorline
