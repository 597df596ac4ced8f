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
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <sstream>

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

// What --recognize printed: the model ("" for none) and the locations of the matched devices.
struct Recognised {
    std::string model;
    std::set<std::string> locations;
};

Recognised recognisedIn(const std::string& output) {
    Recognised recognised;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("Model: ", 0) == 0)
            recognised.model = line.substr(7);
        else if (line.rfind("0x", 0) == 0)
            recognised.locations.insert(line.substr(0, line.find(' ')));
    }
    return recognised;
}

// Every recorded bus of the repository (a JSON file with a version and a device list), by its
// path inside the source tree.
std::vector<std::string> recordingsInRepository() {
    std::vector<std::string> found;
    for (const char* top : {"resources", "tests"}) {
        for (const auto& file :
             fs::recursive_directory_iterator(fs::path(MOORLINE_SOURCE_DIR) / top)) {
            if (!file.is_regular_file() || file.path().extension() != ".json")
                continue;
            const Json bus = Json::parse(std::ifstream(file.path()), nullptr, false);
            if (bus.is_object() && bus.contains("version") && bus.contains("devices") &&
                bus["devices"].is_array())
                found.push_back(fs::relative(file.path(), MOORLINE_SOURCE_DIR).string());
        }
    }
    std::sort(found.begin(), found.end());
    return found;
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

TEST_F(ProbeRecognizeTest, ShippedDatabaseStandsInUntilOneIsInstalled) {
    const std::string shippedNote = "moorline-probe: no model database installed in " +
                                    modelDirectory() +
                                    "; using the one shipped with the programs in ";
    struct Case {
        const char* what;
        std::function<void()> prepare;
        std::string firstLine;
        bool shipped;
    };
    const std::vector<Case> cases{
        // The shipped database knows the real dock the sample recording was made from.
        {"fresh machine", [&] { fs::remove_all(root_ / "var"); }, "Model: Surface Dock", true},
        {"model directory without index", [] {}, "Model: Surface Dock", true},
        {"installed database without this dock",
         [&] { std::ofstream(fs::path(modelDirectory()) / "info.txt") << "2024.01.01\n"; },
         "No dock recognised", false},
        {"installed sample database", [&] { installSampleDatabase(); }, "Model: HV3100A", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(modelDirectory());
        fs::create_directories(modelDirectory());
        c.prepare();
        const bool hadDirectories = fs::exists(root_ / "var");
        const auto result = recognize(kSampleBus);
        EXPECT_EQ(result.output.substr(0, result.output.find('\n')), c.firstLine);
        EXPECT_EQ(result.exitStatus, c.firstLine == "No dock recognised" ? 1 : 0);
        if (c.shipped) {
            EXPECT_EQ(result.error.rfind(shippedNote, 0), 0u) << result.error;
            EXPECT_NE(result.error.find("/share/moorline/models"), std::string::npos)
                << result.error;
        } else {
            EXPECT_EQ(result.error.find("no model database installed"), std::string::npos)
                << result.error;
        }
        EXPECT_EQ(fs::exists(root_ / "var"), hadDirectories) << "the probe creates no directories";
    }
}

TEST_F(ProbeRecognizeTest, SampleDatabaseNamesTheSampleDockAndItsOtherRevision) {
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

// The recordings of real docks (tests/fixtures/docks, written from public posts by
// make_dock_recordings.py) say which model each must be named as, where the dock's own
// Ethernet adapter is and which devices the user plugged in. The database shipped with the
// suite names every one of its docks from its recordings, takes the adapter and leaves the
// user's devices; ordinary hubs and every other recording of the repository name no dock.
TEST_F(ProbeRecognizeTest, ShippedDatabaseNamesEachRecordedDockAndNoOrdinaryHub) {
    // Made from a real Surface Dock's dump before the database knew real docks.
    const std::set<std::string> surfaceDock = {
        "resources/buses/sample-dock.json",
        "tests/fixtures/usb/classes/class-dock-20.json",
        "tests/fixtures/usb/dock-20.json",
        "tests/fixtures/usb/sample-dock-behind-hub.json",
        "tests/fixtures/usb/sample-dock-port2.json",
        "tests/fuzz/corpus/usbprobe_recording/sample-dock.json"};
    std::set<std::string> named;
    for (const auto& relative : recordingsInRepository()) {
        SCOPED_TRACE(relative);
        const std::string path = MOORLINE_SOURCE_DIR "/" + relative;
        const Json bus = Json::parse(std::ifstream(path));
        std::string expected = surfaceDock.count(relative) ? "Surface Dock" : "";
        if (bus.contains("dock") && bus["dock"].is_string())
            expected = bus["dock"];
        const auto result = recognize(path);
        const Recognised recognised = recognisedIn(result.output);
        EXPECT_EQ(recognised.model, expected) << result.output;
        EXPECT_EQ(result.exitStatus, expected.empty() ? 1 : 0);
        EXPECT_EQ(lineCount(result.error), 1) << result.error; // the shipped database's note
        if (bus.contains("adapter")) {
            EXPECT_TRUE(recognised.locations.count(bus["adapter"])) << result.output;
        }
        for (const auto& user : bus.value("userDevices", Json::array()))
            EXPECT_FALSE(recognised.locations.count(user)) << user << "\n" << result.output;
        named.insert(recognised.model);
    }
    named.erase("");
    std::set<std::string> shipped;
    const MLVarnholtDockManager manager(MLVarnholtDockManager::locatorForDirectory(
        MLVarnholtDockManager::sampleDatabaseDirectory().value()));
    for (const auto& entry : *manager.VarnholtHardwareList())
        shipped.insert(entry.modelName);
    EXPECT_EQ(named, shipped) << "every shipped model is named by a recording";
}

// The real Surface Dock's halves, as posts show them: its USB 2 half alone without the audio
// function (a post with no SuperSpeed device at all), and its SuperSpeed half alone.
TEST_F(ProbeRecognizeTest, ShippedDatabaseNamesTheSurfaceDockFromEitherHalf) {
    const Json bus = Json::parse(std::ifstream(kSampleBus));
    const struct {
        const char* what;
        std::function<bool(const std::string& location)> keep;
        const char* adapter;
    } halves[] = {
        {"USB 2 half without audio",
         [](const std::string& l) { return l.rfind("0x01", 0) == 0 && l != "0x01440000"; },
         nullptr},
        {"SuperSpeed half", [](const std::string& l) { return l.rfind("0x02", 0) == 0; },
         "0x02420000"},
    };
    for (const auto& half : halves) {
        SCOPED_TRACE(half.what);
        Json kept = bus;
        kept["devices"] = Json::array();
        for (const auto& device : bus["devices"])
            if (half.keep(device["locationID"]))
                kept["devices"].push_back(device);
        const auto result = recognize(root_.writeFile("half.json", kept.dump()));
        const Recognised recognised = recognisedIn(result.output);
        EXPECT_EQ(recognised.model, "Surface Dock") << result.output;
        if (half.adapter) {
            EXPECT_TRUE(recognised.locations.count(half.adapter)) << result.output;
        }
    }
}

// A model of generic chips alone names a dock wherever an ordinary hub is plugged in: the
// export says so, and still writes the model for its author to complete.
TEST_F(ProbeRecognizeTest, ExportWarnsOfAModelOfGenericChipsAlone) {
    const std::string docks = MOORLINE_SOURCE_DIR "/tests/fixtures/docks/";
    const struct {
        std::string recording;
        std::vector<std::string> roots;
        bool warned;
    } exports[] = {
        {docks + "ordinary-usb-c-hub-rtl8153.json", {"0x02100000", "0x01100000"}, true},
        // The dock's SuperSpeed half carries Realtek's IDs only; its USB 2 half, Dell's own.
        {docks + "dell-wd19-latitude-7400.json", {"0x04100000"}, true},
        {docks + "dell-wd19-latitude-7400.json", {"0x04100000", "0x01100000"}, false},
    };
    for (const auto& exported : exports) {
        SCOPED_TRACE(exported.recording + " " + exported.roots.back());
        std::vector<std::string> arguments = {"--replay", exported.recording, "--export-model",
                                              "Dock"};
        for (const auto& root : exported.roots) {
            arguments.push_back("--at");
            arguments.push_back(root);
        }
        const auto result = probe(arguments);
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_TRUE(parsePropertyList(result.output).has_value());
        if (exported.warned) {
            EXPECT_EQ(result.error.rfind("moorline-probe: warning: the model holds only generic "
                                         "chips (",
                                         0),
                      0u)
                << result.error;
        } else {
            EXPECT_EQ(result.error, "");
        }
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
