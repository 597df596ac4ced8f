// The dock options of moorline-probe, run as a program on the sample dock recording.
#include "common/Json.h"
#include "monitor/dock/MLVarnholtDockManager.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace moorline {
namespace {

namespace fs = std::filesystem;

const std::string kSampleBus = MOORLINE_SOURCE_DIR "/resources/buses/sample-dock.json";

struct Result {
    int status;
    std::string out;
    std::string err;
};

class ProbeRecognizeTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() /
                ("moorline-probe-" + std::to_string(getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(modelDirectory());
    }
    void TearDown() override { fs::remove_all(root_); }

    fs::path modelDirectory() const { return root_ / "var/lib/moorline/MoorlinePatchMAC"; }

    Result probe(const std::string& arguments) const {
        const std::string command = "MOORLINE_ROOT='" + root_.string() +
                                    "' '" MOORLINE_BIN_DIR "/moorline-probe' " + arguments +
                                    " 2>'" + (root_ / "stderr").string() + "'";
        Result result{-1, "", ""};
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe)
            return result;
        std::array<char, 4096> buffer;
        size_t n;
        while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
            result.out.append(buffer.data(), n);
        const int status = pclose(pipe);
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream err(root_ / "stderr");
        result.err.assign(std::istreambuf_iterator<char>(err), {});
        return result;
    }

    void installSampleDatabase() const {
        const MLVarnholtDockManager::Location location{(modelDirectory() / "info.txt").string(),
                                                       modelDirectory().string()};
        ASSERT_TRUE(MLVarnholtDockManager::installSampleDatabaseIfMissing(
            MOORLINE_SOURCE_DIR "/resources/models", location));
    }

    fs::path root_;
};

TEST_F(ProbeRecognizeTest, ShippedDatabaseStandsInUntilOneIsInstalled) {
    const std::string recognize = "--replay '" + kSampleBus + "' --recognize";
    const std::string shippedNote = "moorline-probe: no model database installed in " +
                                    modelDirectory().string() +
                                    "; using the one shipped with the programs in ";
    struct Case {
        const char* what;
        std::function<void()> prepare;
        std::string firstLine;
        bool shipped;
    };
    const std::vector<Case> cases{
        {"fresh machine", [&] { fs::remove_all(root_ / "var"); }, "Model: HV3100A", true},
        {"model directory without index", [] {}, "Model: HV3100A", true},
        {"installed database without this dock",
         [&] { std::ofstream(modelDirectory() / "info.txt") << "2024.01.01\n"; },
         "No dock recognised", false},
        {"installed sample database", [&] { installSampleDatabase(); }, "Model: HV3100A", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(modelDirectory());
        fs::create_directories(modelDirectory());
        c.prepare();
        const bool hadDirectories = fs::exists(root_ / "var");
        const Result result = probe(recognize);
        EXPECT_EQ(result.out.substr(0, result.out.find('\n')), c.firstLine);
        EXPECT_EQ(result.status, c.firstLine == "No dock recognised" ? 1 : 0);
        if (c.shipped) {
            EXPECT_EQ(result.err.rfind(shippedNote, 0), 0u) << result.err;
            EXPECT_NE(result.err.find("/share/moorline/models"), std::string::npos) << result.err;
        } else {
            EXPECT_EQ(result.err, "");
        }
        EXPECT_EQ(fs::exists(root_ / "var"), hadDirectories) << "the probe creates no directories";
    }
}

TEST_F(ProbeRecognizeTest, SampleDatabaseNamesTheSampleDockAndItsOtherRevision) {
    installSampleDatabase();
    const Result full = probe("--replay '" + kSampleBus + "' --recognize");
    EXPECT_EQ(full.status, 0);
    EXPECT_EQ(full.out, "Model: HV3100A\n"
                        "0x02400000 045e:0900\n"
                        "0x02410000 045e:0902\n"
                        "0x02411000 045e:090c\n"
                        "0x02420000 045e:07c6\n"
                        "0x01400000 045e:0901\n"
                        "0x01410000 045e:0903\n"
                        "0x01430000 045e:0904\n"
                        "0x01440000 045e:0905\n");

    // The revision without card reader and extender matches the model's second variant.
    Json bus = Json::parse(std::ifstream(kSampleBus));
    Json kept = Json::array();
    for (const auto& device : bus["devices"]) {
        if (device["locationID"] != "0x02411000" && device["locationID"] != "0x01430000")
            kept.push_back(device);
    }
    bus["devices"] = kept;
    const fs::path smaller = root_ / "smaller.json";
    std::ofstream(smaller) << bus.dump();
    const Result revision = probe("--replay '" + smaller.string() + "' --recognize");
    EXPECT_EQ(revision.status, 0);
    EXPECT_EQ(revision.out.substr(0, revision.out.find('\n')), "Model: HV3100A");
    EXPECT_EQ(std::count(revision.out.begin(), revision.out.end(), '\n'), 7);
}

TEST_F(ProbeRecognizeTest, ExportedModelIsRecognisedOnTheSameRecording) {
    const Result exported = probe("--replay '" + kSampleBus +
                                  "' --export-model 'My Dock' --at 02400000 --at 0x01400000");
    ASSERT_EQ(exported.status, 0);
    EXPECT_NE(exported.out.find("<key>PortNumber</key>"), std::string::npos);
    std::ofstream(modelDirectory() / "MyDock.plist") << exported.out;
    std::ofstream(modelDirectory() / "info.txt") << "2024.06.01\nMyDock\n";

    const Result recognised = probe("--replay '" + kSampleBus + "' --recognize");
    EXPECT_EQ(recognised.status, 0);
    EXPECT_EQ(recognised.out.substr(0, recognised.out.find('\n')), "Model: My Dock");
    EXPECT_EQ(std::count(recognised.out.begin(), recognised.out.end(), '\n'), 9);
}

TEST_F(ProbeRecognizeTest, MalformedDockOptionsAreRefused) {
    for (const char* arguments :
         {"--at 0x02400000", "--export-model X", "--export-model X --at nothex",
          "--recognize --export-model X --at 0x02400000", "--export-model X --at 0x02999000",
          "--export-model X --at 0x02410000"}) {
        SCOPED_TRACE(arguments);
        const Result result = probe("--replay '" + kSampleBus + "' " + arguments);
        EXPECT_NE(result.status, 0);
        EXPECT_EQ(result.out, "");
    }
}

} // namespace
} // namespace moorline
