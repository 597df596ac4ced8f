#include "common/MLPaths.h"
#include "common/DataDirectoryRights.h"
#include "platform/fake/FakeStandardDirectories.h"
#include "platform/linux/LinuxStandardDirectories.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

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
    const std::string data = "/var/lib/moorline";
    const std::vector<std::pair<Accessor, std::string>> table = {
        {[&] { return paths.applicationDirectory(); }, "/usr/bin"},
        {[&] { return paths.applicationExcutable(); }, "/usr/bin/Moorline"},
        {[&] { return paths.processExecutable(); }, "/usr/libexec/moorline/Moorline_Process"},
        {[&] { return paths.uninstallerDirectory(); }, "/usr/bin"},
        {[&] { return paths.uninstallerExcutable(); }, "/usr/bin/Moorline_Uninstaller"},
        {[&] { return paths.uninstallScriptExcutable(); }, "/usr/libexec/moorline/uninstall"},
        {[&] { return paths.launchDaemonsDirectory(); }, "/lib/systemd/system"},
        {[&] { return paths.processPlistFile(); },
         "/lib/systemd/system/com.varnholt.process.moorline.service"},
        {[&] { return paths.launchAgentsDirectory(); }, "/etc/xdg/autostart"},
        {[&] { return paths.applicationPlistFile(); },
         "/etc/xdg/autostart/com.varnholt.Moorline.desktop"},
        {[&] { return paths.configDirectory(); }, data},
        {[&] { return paths.configurationFile(); }, data + "/configuation.plist"},
        {[&] { return paths.configFile(); }, data + "/config.json"},
        {[&] { return paths.logFile(); }, data + "/Moorline.log"},
        {[&] { return paths.modelDirectory(); }, data + "/MoorlinePatchMAC"},
        {[&] { return paths.modelInfoPath(); }, data + "/MoorlinePatchMAC/info.txt"},
        {[&] { return paths.userDataDirectory(); }, "/home/user/.local/share/moorline"},
        {[&] { return paths.resolve("/tmp/setup.ini"); }, "/tmp/setup.ini"},
    };
    for (const auto& [accessor, expected] : table)
        EXPECT_EQ(accessor(), under(expected));
}

TEST_F(PathsFixture, ManagedDirectoriesAreCreatedWithTheirParentsOthersNever) {
    EXPECT_EQ(paths.configurationFile(), under("/var/lib/moorline/configuation.plist"));
    EXPECT_TRUE(fs::is_directory(under("/var/lib/moorline")));
    EXPECT_FALSE(fs::exists(under("/var/lib/moorline/configuation.plist")));

    paths.modelInfoPath();
    EXPECT_TRUE(fs::is_directory(under("/var/lib/moorline/MoorlinePatchMAC")));

    paths.applicationPlistFile();
    paths.userDataDirectory();
    EXPECT_FALSE(fs::exists(under("/etc")));
    EXPECT_FALSE(fs::exists(under("/home")));
    paths.processPlistFile();
    EXPECT_TRUE(fs::is_directory(under("/lib/systemd/system")));
    EXPECT_FALSE(fs::exists(under("/usr")));
}

TEST_F(PathsFixture, PlainFileBlockingTheDataDirectoryYieldsNoPathAndIsLeftAlone) {
    const std::string blocker = root.writeFile("var/lib/moorline", "not a directory");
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
    EXPECT_EQ(paths.configDirectory(), under("/var/lib/moorline"));
    EXPECT_EQ(paths.modelInfoPath(), under("/var/lib/moorline/MoorlinePatchMAC/info.txt"));
    EXPECT_EQ(paths.processPlistFile(),
              under("/lib/systemd/system/com.varnholt.process.moorline.service"));
    EXPECT_TRUE(fs::is_empty(root.path()));
}

TEST_F(PathsFixture, RightsOfCreatedDirectoriesDoNotDependOnTheUmask) {
    struct Case {
        std::string path;
        mode_t mode;
    };
    const std::vector<Case> cases{
        {"/var", 0755},
        {"/var/lib", 0755},
        {"/var/lib/moorline", DataDirectoryRights::kDirectoryMode},
        {"/var/lib/moorline/MoorlinePatchMAC", DataDirectoryRights::kDirectoryMode},
        {"/lib", 0755},
        {"/lib/systemd/system", 0755},
    };
    for (const mode_t umask : {mode_t{077}, mode_t{0}, mode_t{022}}) {
        SCOPED_TRACE(umask);
        fs::remove_all(under("/var"));
        fs::remove_all(under("/lib"));
        const mode_t saved = ::umask(umask);
        paths.modelInfoPath();
        paths.processPlistFile();
        ::umask(saved);
        for (const auto& c : cases) {
            struct stat st {};
            ASSERT_EQ(::stat(under(c.path).c_str(), &st), 0) << c.path;
            EXPECT_EQ(st.st_mode & 07777, c.mode) << c.path;
            if (::geteuid() == 0 && c.mode == DataDirectoryRights::kDirectoryMode) {
                EXPECT_EQ(st.st_uid, 0u) << c.path;
                EXPECT_EQ(st.st_gid, DataDirectoryRights::group()) << c.path;
            }
        }
    }
}

TEST_F(PathsFixture, RootRepairsTheRightsOfTheDataDirectory) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give the directory to root and the group";
    // As left by a tool that made it under its own umask, with a file made the same way.
    fs::create_directories(under("/var/lib/moorline"));
    ::chmod(under("/var/lib/moorline").c_str(), 0700);
    const auto file = root.writeFile("var/lib/moorline/configuation.plist", "x");
    ::chmod(file.c_str(), 0600);
    ASSERT_EQ(::chown(under("/var/lib/moorline").c_str(), 0, 0), 0);

    EXPECT_EQ(paths.configFile(), under("/var/lib/moorline/config.json"));
    struct stat st {};
    ::stat(under("/var/lib/moorline").c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, DataDirectoryRights::kDirectoryMode);
    EXPECT_EQ(st.st_gid, DataDirectoryRights::group());
    ::stat(file.c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, DataDirectoryRights::kFileMode);

    // With the flag off nothing is touched, as for the uninstaller.
    ::chmod(under("/var/lib/moorline").c_str(), 0700);
    paths.setCreateDirIfNotExist(false);
    paths.configFile();
    ::stat(under("/var/lib/moorline").c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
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

namespace {

// Sets or unsets environment variables for one scope and restores them afterwards.
class ScopedEnvironment {
public:
    void set(const char* name, const char* value) {
        if (!saved_.count(name)) {
            const char* old = std::getenv(name);
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnvironment() {
        for (const auto& [name, value] : saved_)
            value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

} // namespace

TEST(LinuxStandardDirectories, LayoutFromTheEnvironment) {
    struct Case {
        const char* root; // nullptr: unset
        const char* xdgDataHome;
        std::string data, userData, resolved;
    } cases[] = {
        {nullptr, nullptr, "/var/lib/moorline", "/home/ada/.local/share", "/tmp/setup.ini"},
        {"", "/xdg", "/var/lib/moorline", "/xdg", "/tmp/setup.ini"},
        {"/", "relative/ignored", "/var/lib/moorline", "/home/ada/.local/share", "/tmp/setup.ini"},
        {"/srv/moor/", "/xdg/", "/srv/moor/var/lib/moorline", "/srv/moor/xdg",
         "/srv/moor/tmp/setup.ini"},
    };
    for (const auto& c : cases) {
        ScopedEnvironment environment;
        environment.set("HOME", "/home/ada/");
        environment.set("MOORLINE_ROOT", c.root);
        environment.set("XDG_DATA_HOME", c.xdgDataHome);
        const auto dirs = LinuxStandardDirectories::fromEnvironment();
        const std::string label = c.root ? c.root : "unset";
        EXPECT_EQ(dirs.dataDirectory(), c.data) << label;
        EXPECT_EQ(dirs.userDataDirectory(), c.userData) << label;
        EXPECT_EQ(dirs.resolve("/tmp/setup.ini"), c.resolved) << label;
    }
}

TEST(LinuxStandardDirectories, ProgramsAndUnitsFollowThePrefix) {
    struct Case {
        std::string prefix, programs, helpers, units;
    } cases[] = {
        {"/usr", "/r/usr/bin", "/r/usr/libexec/moorline", "/r/lib/systemd/system"},
        {"/usr/local/", "/r/usr/local/bin", "/r/usr/local/libexec/moorline",
         "/r/usr/local/lib/systemd/system"},
        {"/opt/moorline", "/r/opt/moorline/bin", "/r/opt/moorline/libexec/moorline",
         "/r/opt/moorline/lib/systemd/system"},
    };
    for (const auto& c : cases) {
        const LinuxStandardDirectories dirs("/r", "/home/ada/.local/share", c.prefix);
        EXPECT_EQ(dirs.programDirectory(), c.programs) << c.prefix;
        EXPECT_EQ(dirs.helperProgramDirectory(), c.helpers) << c.prefix;
        EXPECT_EQ(dirs.systemUnitDirectory(), c.units) << c.prefix;
        EXPECT_EQ(dirs.autostartDirectory(), "/r/etc/xdg/autostart") << c.prefix;
    }
}

TEST(LinuxStandardDirectories, ResourcesTravelWithTheProgramNotTheRoot) {
    // The test executable lives in build/tests; the build's resources in build/share/moorline.
    const LinuxStandardDirectories dirs("/nonexistent-root", "/home/ada/.local/share");
    const std::string resources = dirs.resourceDirectory();
    ASSERT_FALSE(resources.empty());
    EXPECT_TRUE(fs::is_regular_file(fs::path(resources) / "USBVendors.txt")) << resources;
}
