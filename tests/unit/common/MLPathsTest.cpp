#include "common/MLPaths.h"
#include "platform/fake/FakeStandardDirectories.h"
#include "platform/linux/LinuxStandardDirectories.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>

using namespace moorline;
namespace fs = std::filesystem;

namespace {

struct PathsFixture : testing::Test {
    test::TempDir root;
    FakeStandardDirectories directories{root.path()};
    MLPaths paths{directories};
    std::string under(const std::string& absolute) const { return root.path() + absolute; }
};

} // namespace

TEST_F(PathsFixture, LayoutTable) {
    using Accessor = std::function<std::optional<std::string>()>;
    const std::string support = "/Library/Application Support/Moorline";
    const std::vector<std::pair<Accessor, std::string>> table = {
        {[&] { return paths.applicationDirectory(); }, "/Applications"},
        {[&] { return paths.applicationExcutable(); }, "/Applications/Moorline.app"},
        {[&] { return paths.processExecutable(); },
         "/Applications/Moorline.app/Contents/Library/LoginItems/Moorline_Process"},
        {[&] { return paths.uninstallerDirectory(); }, "/Applications/Utilities"},
        {[&] { return paths.uninstallerExcutable(); },
         "/Applications/Utilities/Moorline_Uninstaller.app"},
        {[&] { return paths.uninstallScriptExcutable(); },
         "/Applications/Utilities/Moorline_Uninstaller.app/Contents/Resources/uninstall.command"},
        {[&] { return paths.launchDaemonsDirectory(); }, "/Library/LaunchDaemons"},
        {[&] { return paths.processPlistFile(); },
         "/Library/LaunchDaemons/com.varnholt.process.moorline.plist"},
        {[&] { return paths.launchAgentsDirectory(); }, "/Library/LaunchAgents"},
        {[&] { return paths.applicationPlistFile(); },
         "/Library/LaunchAgents/com.varnholt.Moorline.plist"},
        {[&] { return paths.configDirectory(); }, support},
        {[&] { return paths.configurationFile(); }, support + "/configuation.plist"},
        {[&] { return paths.configFile(); }, support + "/config.json"},
        {[&] { return paths.logFile(); }, support + "/Moorline.log"},
        {[&] { return paths.modelDirectory(); }, support + "/MoorlinePatchMAC"},
        {[&] { return paths.modelInfoPath(); }, support + "/MoorlinePatchMAC/info.txt"},
        {[&] { return paths.resolve("/tmp/setup.ini"); }, "/tmp/setup.ini"},
    };
    for (const auto& [accessor, expected] : table)
        EXPECT_EQ(accessor(), under(expected));
}

TEST_F(PathsFixture, ManagedDirectoriesAreCreatedWithTheirParentsOthersNever) {
    EXPECT_EQ(paths.configurationFile(),
              under("/Library/Application Support/Moorline/configuation.plist"));
    EXPECT_TRUE(fs::is_directory(under("/Library/Application Support/Moorline")));
    EXPECT_FALSE(fs::exists(under("/Library/Application Support/Moorline/configuation.plist")));

    paths.modelInfoPath();
    EXPECT_TRUE(fs::is_directory(under("/Library/Application Support/Moorline/MoorlinePatchMAC")));

    paths.applicationPlistFile();
    EXPECT_FALSE(fs::exists(under("/Library/LaunchAgents")));
    paths.processPlistFile();
    EXPECT_TRUE(fs::is_directory(under("/Library/LaunchDaemons")));
    EXPECT_FALSE(fs::exists(under("/Applications")));
}

TEST_F(PathsFixture, PlainFileBlockingTheDataDirectoryYieldsNoPathAndIsLeftAlone) {
    const std::string blocker =
        root.writeFile("Library/Application Support/Moorline", "not a directory");
    EXPECT_EQ(paths.configDirectory(), std::nullopt);
    EXPECT_EQ(paths.configurationFile(), std::nullopt);
    EXPECT_EQ(paths.configFile(), std::nullopt);
    EXPECT_EQ(paths.logFile(), std::nullopt);
    EXPECT_EQ(paths.modelDirectory(), std::nullopt);
    EXPECT_EQ(paths.modelInfoPath(), std::nullopt);
    EXPECT_TRUE(fs::is_regular_file(blocker));
    std::ifstream in(blocker);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "not a directory");
    // Other managed directories are unaffected.
    EXPECT_TRUE(paths.launchDaemonsDirectory().has_value());
}

TEST_F(PathsFixture, FlagOffReturnsPathsAndCreatesNothing) {
    paths.setCreateDirIfNotExist(false);
    EXPECT_FALSE(paths.createDirIfNotExist());
    EXPECT_EQ(paths.configDirectory(), under("/Library/Application Support/Moorline"));
    EXPECT_EQ(paths.modelInfoPath(),
              under("/Library/Application Support/Moorline/MoorlinePatchMAC/info.txt"));
    EXPECT_EQ(paths.processPlistFile(),
              under("/Library/LaunchDaemons/com.varnholt.process.moorline.plist"));
    EXPECT_TRUE(fs::is_empty(root.path()));
}

TEST(MLPaths, CreateDirIfNecessary) {
    test::TempDir dir;
    EXPECT_TRUE(MLPaths::createDirIfNecessary(dir.path()));
    EXPECT_TRUE(MLPaths::createDirIfNecessary(dir / "a/b/c"));
    EXPECT_TRUE(fs::is_directory(dir / "a/b/c"));
    const auto file = dir.writeFile("file", "x");
    EXPECT_FALSE(MLPaths::createDirIfNecessary(file));
    EXPECT_FALSE(MLPaths::createDirIfNecessary(file + "/below"));
    EXPECT_TRUE(fs::is_regular_file(file));
}

TEST(LinuxStandardDirectories, RootFromEnvironmentAndUserDirectoryInTheHome) {
    struct Case {
        const char* root; // nullptr: unset
        std::string applications, resolved;
    } cases[] = {
        {nullptr, "/Applications", "/tmp/setup.ini"},
        {"", "/Applications", "/tmp/setup.ini"},
        {"/", "/Applications", "/tmp/setup.ini"},
        {"/srv/moor/", "/srv/moor/Applications", "/srv/moor/tmp/setup.ini"},
    };
    const char* saved = std::getenv("MOORLINE_ROOT");
    const std::string savedRoot = saved ? saved : "";
    for (const auto& c : cases) {
        if (c.root)
            ::setenv("MOORLINE_ROOT", c.root, 1);
        else
            ::unsetenv("MOORLINE_ROOT");
        const auto dirs = LinuxStandardDirectories::fromEnvironment();
        EXPECT_EQ(dirs.applicationsDirectory(), c.applications) << (c.root ? c.root : "unset");
        EXPECT_EQ(dirs.resolve("/tmp/setup.ini"), c.resolved);
    }
    if (saved)
        ::setenv("MOORLINE_ROOT", savedRoot.c_str(), 1);
    else
        ::unsetenv("MOORLINE_ROOT");

    const LinuxStandardDirectories rooted("/srv/moor", "/home/ada");
    EXPECT_EQ(rooted.libraryDirectory(), "/srv/moor/Library");
    EXPECT_EQ(rooted.applicationSupportDirectory(), "/srv/moor/Library/Application Support");
    EXPECT_EQ(rooted.userApplicationSupportDirectory(),
              "/srv/moor/home/ada/Library/Application Support");
    EXPECT_EQ(LinuxStandardDirectories("/", "/home/ada/").userApplicationSupportDirectory(),
              "/home/ada/Library/Application Support");
}
