// Every reader and writer of the data directory's files, each met with a symbolic link in the
// place of its file: the link is neither followed nor replaced, the program goes on as if the
// file were missing, and says so in one line however often it meets the link.
#include "common/ConfigReader.h"
#include "common/ConfigWriter.h"
#include "common/Configuration.h"
#include "common/DataFile.h"
#include "common/MLConfigurationManager.h"
#include "common/MLPaths.h"
#include "common/SettingsKeys.h"
#include "monitor/dock/MLVarnholtDockManager.h"
#include "monitor/eventlog/MLEventLogFile.h"
#include "platform/fake/FakeStandardDirectories.h"
#include "platform/linux/PropertyListUserDefaults.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace moorline;
namespace fs = std::filesystem;

namespace {

const char* kRefusal = "is a symbolic link: neither followed nor replaced";

std::string contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

size_t occurrences(const std::string& text, const std::string& piece) {
    size_t count = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++count;
    return count;
}

struct LinksFixture : testing::Test {
    test::TempDir root;
    FakeStandardDirectories directories{root.path()};
    MLPaths paths{directories};
    std::string data = root / "var/lib/moorline";

    // A root-only file elsewhere, holding what a reader would accept, and a link to it at name
    // (below the data directory).
    std::string plant(const std::string& name, const std::string& content) {
        const std::string target =
            root.writeFile("etc/secret-" + fs::path(name).filename().string(), content);
        ::chmod(target.c_str(), 0600);
        fs::create_directories(fs::path(data + "/" + name).parent_path());
        fs::create_symlink(target, data + "/" + name);
        return target;
    }
};

const std::string kSettingsXml =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
    "<key>EnableAutoSwitch</key><false/><key>BusProbeAutoRefresh</key><true/></dict></plist>\n";

} // namespace

TEST_F(LinksFixture, EveryDataFileReaderAndWriterRefusesALinkInItsPlace) {
    const std::string modelXml = contentOf(MOORLINE_SOURCE_DIR "/resources/models/HV2200.plist");
    struct Case {
        const char* what;
        std::string name;    // below the data directory
        std::string content; // what the link points at
        // Uses the file twice or more; expects what a missing file gives.
        std::function<void(const std::string& path)> use;
        size_t lines; // one per object that meets the link, however often it does
    };
    const std::vector<Case> cases{
        {"settings store", "configuation.plist", kSettingsXml,
         [&](const std::string&) {
             for (auto variant : {MLConfigurationManager::Variant::Full,
                                  MLConfigurationManager::Variant::Reduced}) {
                 MLConfigurationManager store(paths, variant);
                 store.reload();
                 store.reload();
                 EXPECT_NE(store.valueForKey(kEnableAutoSwitch), std::optional<Json>(false));
                 store.setBool(true, kAutoUploadLog);
                 store.synchronize();
                 EXPECT_TRUE(store.boolForKey(kAutoUploadLog)) << "kept in memory";
             }
         },
         2},
        {"interface configuration", "config.json", "{}",
         [&](const std::string&) {
             EXPECT_FALSE(Configuration().write(paths));
             EXPECT_FALSE(Configuration().write(paths));
         },
         2},
        {"interface names", "interface-aliases.json", "{\"00:11:22:33:44:55\": \"en2\"}",
         [&](const std::string& path) {
             EXPECT_EQ(ConfigReader(path).read(), std::nullopt);
             EXPECT_FALSE(ConfigWriter(path).write(Json::object()));
         },
         2},
        {"event log", "Moorline.log", "[{\"PK\": \"1\", \"Type\": \"OS\"}]",
         [&](const std::string& path) {
             MLEventLogFile log([path] { return path; });
             EXPECT_EQ(log.readRecords(), std::nullopt);
             EXPECT_FALSE(log.modifyRecords([](Json& records) {
                 records.push_back({{"PK", "1"}});
                 return true;
             }));
             EXPECT_EQ(log.readRecords(), std::nullopt);
         },
         1},
        {"model index", "MoorlinePatchMAC/info.txt", "2024.01.01\nHV2200\n",
         [&](const std::string&) {
             fs::copy_file(MOORLINE_SOURCE_DIR "/resources/models/HV2200.plist",
                           data + "/MoorlinePatchMAC/HV2200.plist");
             MLVarnholtDockManager manager(MLVarnholtDockManager::locatorForPaths(paths));
             EXPECT_TRUE(manager.VarnholtHardwareList()->empty());
             EXPECT_TRUE(MLVarnholtDockManager::installSampleDatabaseIfMissing(
                 MOORLINE_SOURCE_DIR "/resources/models",
                 MLVarnholtDockManager::locatorForPaths(paths)()))
                 << "a link counts as an installed database";
         },
         1},
        {"model file", "MoorlinePatchMAC/HV2200.plist", modelXml,
         [&](const std::string&) {
             std::ofstream(data + "/MoorlinePatchMAC/info.txt") << "2024.01.01\nHV2200\n";
             MLVarnholtDockManager manager(MLVarnholtDockManager::locatorForPaths(paths));
             EXPECT_TRUE(manager.VarnholtHardwareList()->empty());
         },
         1},
        {"monitor's user defaults", "com.varnholt.process.moorline.plist", kSettingsXml,
         [&](const std::string& path) {
             PropertyListUserDefaults defaults(path);
             EXPECT_FALSE(defaults.boolForKey("BusProbeAutoRefresh"));
             defaults.setBool(true, "BusProbeSuspended");
             defaults.setBool(false, "BusProbeSuspended");
             EXPECT_FALSE(defaults.boolForKey("BusProbeSuspended")) << "kept in memory";
         },
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(root.path());
        fs::create_directories(root.path());
        const std::string target = plant(c.name, c.content);
        const std::string link = data + "/" + c.name;

        testing::internal::CaptureStdout();
        c.use(link);
        const std::string log = testing::internal::GetCapturedStdout();

        EXPECT_TRUE(fs::is_symlink(link)) << "the link is not replaced";
        EXPECT_EQ(fs::read_symlink(link), target);
        EXPECT_EQ(contentOf(target), c.content) << "the target is not written";
        struct stat st {};
        ::stat(target.c_str(), &st);
        EXPECT_EQ(st.st_mode & 07777, 0600u) << "the target's rights are not changed";
        EXPECT_EQ(occurrences(log, kRefusal), c.lines) << log;
        EXPECT_NE(log.find(link + " " + kRefusal), std::string::npos) << log;
    }
}
