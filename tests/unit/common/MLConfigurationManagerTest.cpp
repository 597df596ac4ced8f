#include "common/MLConfigurationManager.h"
#include "common/ConfigReader.h"
#include "common/DataDirectoryRights.h"
#include "common/MLPaths.h"
#include "common/SettingsKeys.h"
#include "platform/fake/FakeStandardDirectories.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace moorline;
namespace fs = std::filesystem;

namespace {

const Json kDefaults = {
    {"ShowEnableAutoSwitch", true},
    {"ShowEnableMacClone", true},
    {"kUserDefaultsKeyShowExit", true},
    {"EnableAutoSwitch", true},
    {"EnableMacClone", true},
    {"LogHost", "127.0.0.1"},
    {"LogServerPort", 9999},
    {"AutoUploadLog", false},
    {"kUserDefaultsKeyIsUpgradeEnable", true},
};

// Python's plistlib, an independent reader and writer of property lists.
const char* kPlistToJson = "import json, plistlib, sys\n"
                           "print(json.dumps(plistlib.load(open(sys.argv[1], 'rb'))))\n";
const char* kJsonToBinaryPlist =
    "import json, plistlib, sys\n"
    "plistlib.dump(json.loads(sys.argv[2]), open(sys.argv[1], 'wb'), fmt=plistlib.FMT_BINARY)\n";

mode_t modeOf(const std::string& path) {
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st.st_mode & 07777;
}

struct StoreFixture : testing::Test {
    test::TempDir root;
    FakeStandardDirectories directories{root.path()};
    MLPaths paths{directories};
    std::string dataDir = root / "var/lib/moorline";
    std::string file = dataDir + "/configuation.plist";

    Json fileContent() const {
        auto value = ConfigReader(file).readPlist();
        return value ? *value : Json();
    }
};

} // namespace

TEST_F(StoreFixture, FirstReloadWritesTheDefaultsReadableByAnIndependentReader) {
    MLConfigurationManager store(paths, MLConfigurationManager::Variant::Full);
    EXPECT_TRUE(store.configuration().is_null());
    store.reload();
    EXPECT_EQ(store.configuration(), kDefaults);
    EXPECT_EQ(store.defaultConfig(), kDefaults);

    const auto python = test::runProgram("python3", {"-c", kPlistToJson, file});
    ASSERT_EQ(python.exitStatus, 0) << python.error;
    EXPECT_EQ(Json::parse(python.output), kDefaults);
}

TEST_F(StoreFixture, MissingUnparsableOrNonDictionaryFilesFallBackToTheDefaults) {
    struct Case {
        const char* name;
        std::optional<std::string> content;
    } cases[] = {
        {"missing", std::nullopt},
        {"empty", ""},
        {"garbage", "this is not a property list"},
        {"truncated", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>A</key>"},
        {"array", "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><true/></array></plist>"},
        {"string", "<?xml version=\"1.0\"?><plist version=\"1.0\"><string>x</string></plist>"},
    };
    for (const auto& c : cases) {
        fs::remove_all(dataDir);
        if (c.content)
            root.writeFile("var/lib/moorline/configuation.plist", *c.content);
        MLConfigurationManager store(paths, MLConfigurationManager::Variant::Full);
        store.reload();
        EXPECT_EQ(store.configuration(), kDefaults) << c.name;
        EXPECT_EQ(fileContent(), kDefaults) << c.name;
    }
}

TEST_F(StoreFixture, BinaryPropertyListIsReadAndLookupsFallBackToDefaults) {
    fs::create_directories(dataDir);
    const Json stored = {{"EnableAutoSwitch", false}, {"LogHost", "10.1.2.3"}, {"Extra", 5}};
    const auto python =
        test::runProgram("python3", {"-c", kJsonToBinaryPlist, file, stored.dump()});
    ASSERT_EQ(python.exitStatus, 0) << python.error;

    MLConfigurationManager store(paths, MLConfigurationManager::Variant::Full);
    store.reload();
    EXPECT_EQ(store.configuration(), stored);
    EXPECT_FALSE(store.boolForKey(kEnableAutoSwitch));
    EXPECT_TRUE(store.boolForKey(kEnableMacClone)); // default
    EXPECT_FALSE(store.boolForKey(kUserDefaultsKeyIsDockExists));
    EXPECT_EQ(store.stringForKey(kLogHost), "10.1.2.3");
    EXPECT_EQ(store.stringForKey(kLogServerPort), std::nullopt); // a number, not a string
    EXPECT_EQ(store.valueForKey(kLogServerPort), Json(9999));
    EXPECT_EQ(store.valueForKey("Unknown"), std::nullopt);
    EXPECT_TRUE(store.boolForKey("Extra"));
}

TEST_F(StoreFixture, SettersStayInMemoryUntilSynchronize) {
    MLConfigurationManager store(paths, MLConfigurationManager::Variant::Full);
    store.reload();
    store.setBool(false, kEnableAutoSwitch);
    store.setString("192.168.0.9", kLogHost);
    store.setBool(true, kUserDefaultsKeyIsDockExists);
    EXPECT_FALSE(store.boolForKey(kEnableAutoSwitch));
    EXPECT_EQ(fileContent(), kDefaults);

    store.setValue(std::nullopt, kEnableAutoSwitch); // removed: the default applies again
    EXPECT_TRUE(store.boolForKey(kEnableAutoSwitch));
    store.setString(std::nullopt, kLogHost);
    EXPECT_EQ(store.stringForKey(kLogHost), "127.0.0.1");

    store.synchronize();
    Json expected = kDefaults;
    expected.erase(kEnableAutoSwitch);
    expected.erase(kLogHost);
    expected[kUserDefaultsKeyIsDockExists] = true;
    EXPECT_EQ(fileContent(), expected);

    store.setBool(false, kEnableMacClone);
    store.reload(); // unsaved changes are discarded
    EXPECT_TRUE(store.boolForKey(kEnableMacClone));
}

TEST_F(StoreFixture, GroupOfChangesIsWrittenAsOneUnit) {
    MLConfigurationManager store(paths, MLConfigurationManager::Variant::Full);
    store.reload();
    store.performAndSynchronize([](MLConfigurationManager& s) {
        s.setBool(true, kAutoUploadLog);
        s.setBool(false, kEnableMacClone);
        s.reload(); // the same thread may re-enter; it sees the file as it still is
        s.setBool(true, kAutoUploadLog);
    });
    EXPECT_EQ(fileContent()[kAutoUploadLog], true);
    EXPECT_EQ(fileContent()[kEnableMacClone], true);
}

TEST_F(StoreFixture, WithoutADataDirectoryTheStoreKeepsItsStateAndWritesNothing) {
    const auto blocker = root.writeFile("var/lib/moorline", "plain file");
    MLConfigurationManager store(paths, MLConfigurationManager::Variant::Full);
    store.reload();
    EXPECT_TRUE(store.configuration().is_null());
    EXPECT_TRUE(store.boolForKey(kEnableAutoSwitch)); // defaults
    store.setBool(false, kEnableAutoSwitch);          // nothing to change
    EXPECT_TRUE(store.boolForKey(kEnableAutoSwitch));
    store.synchronize();
    EXPECT_TRUE(fs::is_regular_file(blocker));
}

TEST_F(StoreFixture, FirstCreationGivesTheSharedRightsAndFollowsNoLinks) {
    // A file elsewhere that a planted link in the data directory points at.
    const auto outside = root.writeFile("outside/secret", "keep");
    ::chmod(outside.c_str(), 0600);
    fs::create_directories(dataDir + "/MoorlinePatchMAC");
    root.writeFile("var/lib/moorline/MoorlinePatchMAC/info.txt", "2024.01.01");
    fs::create_symlink(outside, dataDir + "/link");

    MLConfigurationManager store(paths, MLConfigurationManager::Variant::Full);
    store.reload();

    for (const auto& dir : {dataDir, dataDir + "/MoorlinePatchMAC"})
        EXPECT_EQ(modeOf(dir), 02770u) << dir;
    for (const auto& f : {file, dataDir + "/MoorlinePatchMAC/info.txt"})
        EXPECT_EQ(modeOf(f), 0660u) << f;
    EXPECT_EQ(modeOf(outside), 0600u);
    if (::geteuid() == 0) {
        struct stat st {};
        ::stat(file.c_str(), &st);
        EXPECT_EQ(st.st_uid, 0u);
        EXPECT_EQ(st.st_gid, DataDirectoryRights::group());
        ::stat(outside.c_str(), &st);
        EXPECT_EQ(st.st_gid, 0u) << "the link's target must not change hands";
    }
}

TEST_F(StoreFixture, ReducedStoreHasNoDefaultsAndCreatesASmallFile) {
    MLConfigurationManager store(paths, MLConfigurationManager::Variant::Reduced);
    EXPECT_TRUE(store.defaultConfig().is_null());
    store.reload();
    const Json expected = {{"ShowEnableAutoSwitch", true}, {"ShowEnableMacClone", true}};
    EXPECT_EQ(fileContent(), expected);
    EXPECT_EQ(modeOf(file), 0660u);
    EXPECT_FALSE(store.boolForKey(kEnableAutoSwitch));
    EXPECT_EQ(store.valueForKey(kLogServerPort), std::nullopt);
    EXPECT_TRUE(store.boolForKey(kShowEnableMacClone));
}

// The tray program quits (the gate closed) and a docked monitor stops (the dock gone), each
// holding the settings as they were before either wrote: whichever writes last, both changes
// are in the file.
TEST_F(StoreFixture, EachWriterAppliesOnlyItsOwnChangesToTheFileAsItIsNow) {
    for (const bool trayFirst : {true, false}) {
        SCOPED_TRACE(trayFirst ? "tray program first" : "monitor first");
        MLConfigurationManager seed(paths, MLConfigurationManager::Variant::Full);
        seed.reload();
        seed.setBool(true, kUserDefaultsKeyIsAppLaunched);
        seed.setBool(true, kUserDefaultsKeyIsDockExists);
        seed.setValue(Json(7), "SomeoneElsesKey");
        ASSERT_TRUE(seed.synchronize());

        MLConfigurationManager tray(paths, MLConfigurationManager::Variant::Full);
        MLConfigurationManager monitor(paths, MLConfigurationManager::Variant::Full);
        tray.reload();
        monitor.reload();
        const auto trayQuits = [&] {
            tray.setBool(false, kUserDefaultsKeyIsAppLaunched);
            EXPECT_TRUE(tray.synchronize());
        };
        const auto monitorStops = [&] {
            monitor.setBool(false, kUserDefaultsKeyIsDockExists);
            monitor.setValue(std::nullopt, "SomeoneElsesKey");
            EXPECT_TRUE(monitor.synchronize());
        };
        if (trayFirst) {
            trayQuits();
            monitorStops();
        } else {
            monitorStops();
            trayQuits();
        }
        const Json written = fileContent();
        EXPECT_EQ(written[kUserDefaultsKeyIsAppLaunched], false) << written.dump();
        EXPECT_EQ(written[kUserDefaultsKeyIsDockExists], false) << written.dump();
        EXPECT_FALSE(written.contains("SomeoneElsesKey")) << written.dump();
        EXPECT_EQ(written[kEnableAutoSwitch], true) << "untouched keys stay";
        // The last writer holds what it wrote.
        MLConfigurationManager& last = trayFirst ? monitor : tray;
        EXPECT_EQ(last.configuration(), written);
    }
}

// Two processes change different keys at the same moment, a thousand times each: every write
// keeps the other's latest value, so neither finds its own last write undone nor sees the
// other's key go back, and both end with their last value.
TEST_F(StoreFixture, TwoProcessesWritingAtOnceLoseNoChange) {
    constexpr int kWrites = 1000;
    {
        MLConfigurationManager seed(paths, MLConfigurationManager::Variant::Full);
        seed.reload();
    }
    const auto writer = [&](const char* own, const char* other) {
        MLConfigurationManager store(paths, MLConfigurationManager::Variant::Full);
        store.reload();
        std::int64_t seen = 0;
        for (int i = 1; i <= kWrites; ++i) {
            // The file still holds this process's last write, whatever the other wrote since.
            const auto onDisk = ConfigReader(file).readPlist();
            if (i > 1 && (!onDisk || (*onDisk)[own] != i - 1))
                return 4;
            store.setValue(Json(i), own);
            if (!store.synchronize())
                return 2;
            const auto theirs = store.valueForKey(other);
            const std::int64_t now =
                theirs && theirs->is_number() ? theirs->get<std::int64_t>() : 0;
            if (now < seen)
                return 3; // a change of the other process was lost
            seen = now;
        }
        return 0;
    };
    std::vector<pid_t> children;
    for (const auto& [own, other] : {std::pair{"CounterA", "CounterB"}, {"CounterB", "CounterA"}}) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0)
            ::_exit(writer(own, other));
        children.push_back(pid);
    }
    for (const pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
    const Json written = fileContent();
    EXPECT_EQ(written["CounterA"], kWrites) << written.dump();
    EXPECT_EQ(written["CounterB"], kWrites) << written.dump();
}

TEST(MLConfigurationManager, BooleanReadingOfStoredValues) {
    test::TempDir root;
    FakeStandardDirectories directories{root.path()};
    MLPaths paths{directories};
    MLConfigurationManager store(paths, MLConfigurationManager::Variant::Reduced);
    store.reload();
    const std::pair<Json, bool> cases[] = {
        {true, true},  {false, false},
        {0, false},    {2, true},
        {-1, true},    {0.5, true},
        {"YES", true}, {"true", true},
        {" 01", true}, {"no", false},
        {"0", false},  {"", false},
        {"-0", false}, {Json::array(), false},
    };
    for (const auto& [value, truth] : cases) {
        store.setValue(value, "Key");
        EXPECT_EQ(store.boolForKey("Key"), truth) << value.dump();
    }
}
