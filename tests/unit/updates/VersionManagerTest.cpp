// The version manager's decisions against a client whose answers the test gives, on a virtual
// clock, and the installation of downloaded archives into a temporary install root.
#include "common/MLPaths.h"
#include "common/NotificationCenter.h"
#include "common/NotificationNames.h"
#include "menubar/rules/MLInstallPaths.h"
#include "menubar/rules/MLPackageLauncher.h"
#include "menubar/rules/MLVersionManager.h"
#include "menubar/rules/ModelDatabaseInstaller.h"
#include "menubar/rules/ZipExtractor.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeDistributedNotificationCenter.h"
#include "platform/fake/FakeReachability.h"
#include "platform/fake/FakeStandardDirectories.h"
#include "platform/fake/FakeWorkspace.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestZip.h"
#include "tests/unit/updates/FakeUpdateServerClient.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace moorline {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::ZipEntry;

// Installed databases and test archives are both built from these real property lists, because the
// manager puts an archive's models through its loader before installing it.
const std::string kModels = std::string(MOORLINE_SOURCE_DIR) + "/resources/models";

// A file that cannot be opened reads as an empty string, with no failure of its own.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The manager runs entirely on fakes, so nothing happens until a test makes it happen:
// reachability.report() delivers the network state, client.answerCheck() and
// client.finishDownload() end the requests recorded in client, and time passes only through
// clock.advance() followed by timers.fireDue(). Effects are read back from the recorded requests,
// the two notification centers and the files below root.
class VersionManager : public ::testing::Test {
protected:
    void SetUp() override {
        // Only posts to the local center are counted here; those to the distributed center are
        // kept in center.posts.
        localCenter.addObserver(kMLNotificationNameDidGetOnlineVersion,
                                [this](const Notification&) { ++onlineVersionPosts; });
    }

    // The installed database: its index and the model files named there.
    void installDatabase(const std::string& date, const std::vector<std::string>& models) {
        // Neither copy_file nor ofstream creates a directory, so modelDirectory() has to name one
        // that already exists.
        const std::string directory = *paths.modelDirectory();
        // The index is the date followed by one model name per line: "2024.06.01" with HV2200
        // gives "2024.06.01\nHV2200\n" in info.txt, next to HV2200.plist.
        std::string index = date + "\n";
        for (const auto& model : models) {
            index += model + "\n";
            fs::copy_file(kModels + "/" + model + ".plist", directory + "/" + model + ".plist",
                          fs::copy_options::overwrite_existing);
        }
        // The temporary stream is closed at the end of this statement, so the index is complete on
        // disk before the manager reads it.
        std::ofstream(directory + "/info.txt") << index;
    }
    std::string installedIndex() { return readFile(*paths.modelInfoPath()); }
    // An archive in a download directory of its own, as the client leaves it.
    std::string download(const std::vector<ZipEntry>& entries) {
        // Each archive needs its own directory because the manager deletes the directory along
        // with the archive; a shared one would take other prepared downloads with it.
        const std::string directory = downloads / std::to_string(++downloadCount);
        fs::create_directories(directory);
        const std::string path = directory + "/MoorlinePatchMAC.zip";
        // A function that returns a value cannot use ASSERT_TRUE, which returns nothing, so a
        // failed write is recorded and the test goes on.
        EXPECT_TRUE(test::writeZip(path, entries));
        return path;
    }
    size_t updatePatchPosts() const {
        return std::count_if(center.posts.begin(), center.posts.end(), [](const Notification& n) {
            return n.name == kMLNotificationNameDidUpdatePatch;
        });
    }
    // No staging directory is left beside the database.
    std::vector<std::string> dataDirectoryEntries() {
        std::vector<std::string> names;
        // The listing covers everything in the data directory, so comparing it with the database
        // folder alone also catches leftovers whose names the test does not know.
        for (const auto& entry : fs::directory_iterator(*paths.configDirectory()))
            names.push_back(entry.path().filename().string());
        // Directory iteration has no defined order.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Members are constructed in this order and destroyed in reverse. The directories need root's
    // path, the paths need the directories, and the manager, built from nearly all the others,
    // comes last and is destroyed first.
    test::TempDir root;
    test::TempDir downloads;
    int downloadCount = 0;
    FakeStandardDirectories directories{root.path()};
    MLPaths paths{directories};
    FakeClock clock;
    ClockTimer timers{clock};
    FakeReachability reachability;
    NotificationCenter localCenter;
    FakeDistributedNotificationCenter center;
    test::FakeUpdateServerClient client;
    int onlineVersionPosts = 0;
    // The last argument is the running application's version, against which the online versions in
    // these tests are compared.
    MLVersionManager manager{{client, reachability, timers, localCenter, center, paths, "1.2.3"}};
};

TEST_F(VersionManager, OnlyTheFirstReachabilityReportThatSaysReachableChecks) {
    // Constructing the manager is enough to start watching the network; no test has to ask for it.
    EXPECT_TRUE(reachability.started());
    EXPECT_TRUE(client.checks.empty());
    // setReachable() only changes the state, and report() tells the manager about it. An
    // unreachable report is passed over, whereas checkVersion() without a network counts as an
    // empty answer and sets the timer.
    reachability.setReachable(false);
    reachability.report();
    EXPECT_TRUE(client.checks.empty()) << "the network is not up yet";
    EXPECT_FALSE(manager.hasRetryCheckTimer()) << "no empty answer, no twelve days' wait";
    reachability.setReachable(true);
    reachability.report();
    EXPECT_EQ(client.checks.size(), 1u);
    // The first check is still unanswered here, and a repeated report does not add a second one.
    reachability.report();
    EXPECT_EQ(client.checks.size(), 1u) << "later changes of the network do not check";
}

// The timer is set when an answer brings no application update, and left unset when an update is
// known or the answer is an error. The case "1.2;x" carries the extra field because a bare "1.2"
// is too short a line to be read at all; it is not newer than 1.2.3 since only the parts both have
// are compared. An empty answer stands as version 0.0.0, while an error leaves onlineVersion()
// without a value.
TEST_F(VersionManager, AnswersDecideOnUpdatesAndTheTwelveDayTimer) {
    installDatabase("2024.06.01", {"HV2200"});
    struct Case {
        const char* name;
        VersionCheck check;
        bool appUpdate;
        bool timer;
        std::optional<std::string> onlineVersion;
    } cases[] = {
        {"newer patch number",
         {VersionFile::parse("1.2.10;https://h.test/a.deb"), {}, {}},
         true,
         false,
         "1.2.10"},
        {"missing patch number", {VersionFile::parse("1.2;x\n"), {}, {}}, false, true, "1.2"},
        {"same version",
         {VersionFile::parse("1.2.3;https://h.test/a.deb"), {}, {}},
         false,
         true,
         "1.2.3"},
        {"older version", {VersionFile::parse("1.1.9"), {}, {}}, false, true, "1.1.9"},
        {"server not reached: an empty answer",
         {{}, {}, "Connection refused"},
         false,
         true,
         "0.0.0"},
        {"blob not found: nothing changes",
         {{}, "The specified blob does not exist.", {}},
         false,
         false,
         std::nullopt},
    };
    for (const auto& c : cases) {
        // Each case gets a new client and manager, because a manager that knows of an update stops
        // checking and would carry its state into the next case.
        test::FakeUpdateServerClient fresh;
        MLVersionManager subject(
            {fresh, reachability, timers, localCenter, center, paths, "1.2.3"});
        // The local center is shared by all cases, so the count is taken as a difference.
        const int postsBefore = onlineVersionPosts;
        subject.checkVersion();
        ASSERT_EQ(fresh.checks.size(), 1u) << c.name;
        fresh.answerCheck(c.check);
        EXPECT_EQ(subject.appUpdateAvailable(), c.appUpdate) << c.name;
        EXPECT_EQ(subject.hasRetryCheckTimer(), c.timer) << c.name;
        // The optional keeps "no version learned" apart from the 0.0.0 of an empty answer.
        EXPECT_EQ(subject.onlineVersion() ? std::optional(subject.onlineVersion()->sanitized())
                                          : std::nullopt,
                  c.onlineVersion)
            << c.name;
        // An error answer is not announced; an empty one is, although it brings no version.
        EXPECT_EQ(onlineVersionPosts - postsBefore, c.check.error ? 0 : 1) << c.name;
        EXPECT_TRUE(fresh.downloads.empty()) << c.name << ": no newer database";
    }
}

TEST_F(VersionManager, WithoutANetworkACheckIsAnEmptyAnswerAndTheTimerChecksAgain) {
    reachability.setReachable(false);
    // The answer is taken within this call: the version, the post and the timer are there as soon
    // as it returns.
    manager.checkVersion();
    EXPECT_TRUE(client.checks.empty()) << "the server is not asked";
    EXPECT_EQ(manager.onlineVersion()->sanitized(), "0.0.0");
    EXPECT_EQ(onlineVersionPosts, 1);
    // The remaining steps need the timer, so the test ends here without it.
    ASSERT_TRUE(manager.hasRetryCheckTimer());

    // The change is deliberately not reported, since a first reachable report would itself check
    // and hide whether the timer did.
    reachability.setReachable(true);
    // One second before the deadline nothing may fire; the second added below reaches it exactly.
    clock.advance(MLVersionManager::kRetryInterval - 1s);
    timers.fireDue();
    EXPECT_TRUE(client.checks.empty());
    clock.advance(1s);
    timers.fireDue();
    ASSERT_EQ(client.checks.size(), 1u) << "12 days later";
    // Answering takes the check off the client's list, so the list being empty at the end means
    // that no new check was made.
    client.answerCheck("2.0.0;https://h.test/a.deb\n");
    EXPECT_TRUE(manager.appUpdateAvailable());
    EXPECT_FALSE(manager.hasRetryCheckTimer()) << "an update is known: no more checks";
    EXPECT_EQ(manager.appDownloadPath(), "https://h.test/a.deb");

    // With an update already known, even an explicit call does not ask the server.
    manager.checkVersion();
    EXPECT_TRUE(client.checks.empty());
}

TEST_F(VersionManager, ANewerDatabaseIsDownloadedInstalledAndAnnounced) {
    installDatabase("2024.06.01", {"HV2200"});
    std::vector<bool> completions;
    // takeAnswer() hands over a version file directly, without a check. Its version equals the
    // running one, so only the database date, a day after the installed one, can cause a download.
    manager.takeAnswer(VersionFile::parse("1.2.3\n2024.06.02\n"));
    ASSERT_EQ(client.downloads.size(), 1u);
    EXPECT_EQ(client.downloads[0].url, client.address().patchPath()) << "no URL: the standard one";
    // The request names no directory, leaving the choice to the client.
    EXPECT_EQ(client.downloads[0].directory, std::nullopt);
    EXPECT_EQ(updatePatchPosts(), 0u) << "not before the database is in place";

    const std::string archive =
        download(test::modelDatabaseEntries("2024.06.02", {"HV2200", "HV3100A"}, kModels));
    // Installation runs inside this call, so the files and the post can be examined right after
    // it.
    client.finishDownload({archive, {}});
    EXPECT_EQ(updatePatchPosts(), 1u);
    // The index is the archive's own, replacing the installed one as a whole, so HV3100A is now
    // listed too.
    EXPECT_EQ(installedIndex(), "2024.06.02\nHV2200\nHV3100A\n");
    EXPECT_EQ(readFile(*paths.modelDirectory() + "/HV3100A.plist"),
              readFile(kModels + "/HV3100A.plist"));
    EXPECT_FALSE(fs::exists(archive)) << "the archive is deleted";
    EXPECT_FALSE(fs::exists(fs::path(archive).parent_path())) << "and its download directory";
    // The new database is staged beside the old one while it is installed; only the final folder
    // may remain.
    EXPECT_EQ(dataDirectoryEntries(), std::vector<std::string>{"MoorlinePatchMAC"});
    struct stat status {};
    ASSERT_EQ(::stat(paths.modelDirectory()->c_str(), &status), 0);
    // Mode 02770 gives owner and group full access and others none. The set-group-ID bit makes
    // files created in the directory take its group, and the mask 07777 is needed to see it.
    EXPECT_EQ(status.st_mode & 07777, 02770u);
    ASSERT_EQ(::stat(paths.modelInfoPath()->c_str(), &status), 0);
    // The index can be read and written by owner and group, and by nobody else.
    EXPECT_EQ(status.st_mode & 0777, 0660u);

    // The same date again, or an older one: nothing to do.
    for (const char* answer : {"1.2.3\n2024.06.02;https://h.test/p.zip", "1.2.3\n2024.01.01"}) {
        // The installed date is now 2024.06.02. An equal date does not count as newer, even when
        // the answer names a URL.
        manager.takeAnswer(VersionFile::parse(answer));
        EXPECT_TRUE(client.downloads.empty()) << answer;
    }
}

TEST_F(VersionManager, TheCompletionHearsNoAtOnceAndYesAfterExtraction) {
    // No database installed: any online one is newer.
    manager.takeAnswer(VersionFile::parse("1.2.3\n2019.05.20;\"https://h.test/my patch.zip\""));
    ASSERT_EQ(client.downloads.size(), 1u);
    // Quotes and spaces are taken out of the URL, so "my patch.zip" is asked for as "mypatch.zip".
    EXPECT_EQ(client.downloads[0].url, "https://h.test/mypatch.zip");
    // With the list emptied, the download finished below can only be one that
    // updatePatchIfNeeded() asked for.
    client.downloads.clear();

    std::vector<bool> heard;
    manager.updatePatchIfNeeded([&](bool updated) { heard.push_back(updated); });
    // The completion is called with false before updatePatchIfNeeded() returns, while the download
    // is still pending.
    EXPECT_EQ(heard, std::vector<bool>{false});
    client.finishDownload({"", DownloadResult::Error{404, "The server answered 404."}});
    // After a failure the completion hears nothing more; its only call was the early false.
    EXPECT_EQ(heard, std::vector<bool>{false}) << "a failed download is not reported";

    manager.updatePatchIfNeeded([&](bool updated) { heard.push_back(updated); });
    client.finishDownload(
        {download(test::modelDatabaseEntries("2019.05.20", {"HV2200"}, kModels)), {}});
    // The second call adds its own false at once and true after the installation. The completion
    // of the failed attempt is not called again, which would have made a fourth entry.
    EXPECT_EQ(heard, (std::vector<bool>{false, false, true}));
}

TEST_F(VersionManager, TheEndOfADatabaseUpdateIsHeardOnceWithWhyItWasRefused) {
    installDatabase("2024.06.01", {"HV2200"});
    const std::string refused = MLVersionManager::kNotInstalled;
    // Like download(), this puts the file in a directory of its own, but the file is neither a zip
    // archive nor named like one.
    const auto plainFile = [&] {
        const std::string directory = downloads / std::to_string(++downloadCount);
        fs::create_directories(directory);
        std::ofstream(directory + "/MoorlinePatchMAC.txt") << "not a database";
        return directory + "/MoorlinePatchMAC.txt";
    };
    // The cases share one manager and run in order. The installed date stays 2024.06.01 until the
    // last case installs 2030.01.01; placed earlier, that case would leave the others with no
    // newer database to download. The older archive shows that the date is judged twice: the
    // version file promises 2030.01.01, but the archive itself holds 2020.01.01 and is refused.
    struct Case {
        const char* name;
        std::string versionFile;
        std::optional<DownloadResult> download; // none: nothing is downloaded
        std::optional<std::string> problem;
    } cases[] = {
        {"no newer database", "1.2.3\n2024.06.01", std::nullopt, std::nullopt},
        {"a failed download", "1.2.3\n2030.01.01",
         DownloadResult{"", DownloadResult::Error{404, "The server answered 404."}},
         refused + "The server answered 404."},
        {"not a zip archive", "1.2.3\n2030.01.01", DownloadResult{plainFile(), {}},
         refused + "MoorlinePatchMAC.txt is not a zip archive."},
        {"an older archive", "1.2.3\n2030.01.01",
         DownloadResult{download(test::modelDatabaseEntries("2020.01.01", {"HV2200"}, kModels)),
                        {}},
         refused + "the archive's database is older than the installed one (2020.01.01 before "
                   "2024.06.01)"},
        {"installed", "1.2.3\n2030.01.01",
         DownloadResult{download(test::modelDatabaseEntries("2030.01.01", {"HV2200"}, kModels)),
                        {}},
         std::nullopt},
    };
    for (const auto& c : cases) {
        std::vector<std::optional<std::string>> heard;
        manager.takeAnswer(
            VersionFile::parse(c.versionFile),
            [&](const std::optional<std::string>& problem) { heard.push_back(problem); });
        // A pending download is needed before it can be finished, so a wrong count ends the test.
        ASSERT_EQ(client.downloads.size(), c.download ? 1u : 0u) << c.name;
        if (c.download) {
            EXPECT_TRUE(heard.empty()) << c.name << ": not before the download has ended";
            client.finishDownload(*c.download);
            // This covers refused archives as well as the installed one. The failed download has
            // an empty path, which names no file, so there the expectation holds by itself.
            EXPECT_FALSE(fs::exists(fs::path(c.download->filePath).parent_path()))
                << c.name << ": the download goes";
        }
        // The whole list is compared, so a second call would fail too. An entry without a value
        // means that nothing went wrong, whether a database was installed or none was needed.
        EXPECT_EQ(heard, std::vector<std::optional<std::string>>{c.problem}) << c.name;
    }
    // The date takes up the first ten characters of the index.
    EXPECT_EQ(installedIndex().substr(0, 10), "2030.01.01");
}

TEST_F(VersionManager, RefusedArchivesLeaveTheInstalledDatabaseAsItWas) {
    installDatabase("2024.06.01", {"HV2200"});
    const std::string before = installedIndex();
    // This archive would be accepted as it is, being newer than the installed database; the last
    // step of the test installs it.
    const auto good = test::modelDatabaseEntries("2025.01.01", {"HV3100A"}, kModels);
    const ZipEntry hv3100a{"MoorlinePatchMAC/HV3100A.plist", readFile(kModels + "/HV3100A.plist")};
    // Adding entries to an acceptable archive leaves the added ones as the only reason for a
    // refusal. A name that is already in it, such as the index, then appears twice, with the added
    // entry last.
    const auto with = [&](std::vector<ZipEntry> extra) {
        auto entries = good;
        entries.insert(entries.end(), extra.begin(), extra.end());
        return entries;
    };
    // The replaced indexes carry dates in 2099, so an old date cannot be why they are refused. The
    // oversized one is made of 300 KiB of line ends after a valid beginning, which leaves its size
    // as the objection.
    struct Case {
        const char* name;
        std::vector<ZipEntry> entries;
        const char* reason;
    } cases[] = {
        {"absolute name", with({{"/tmp/evil", "x"}}), "outside"},
        {"parent directory", with({{"../configuation.plist", "x"}}), "outside"},
        {"parent inside a path", with({{"MoorlinePatchMAC/../../evil", "x"}}), "outside"},
        {"backslash parent", with({{"..\\evil", "x"}}), "outside"},
        {"symbolic link", with({{"MoorlinePatchMAC/link", "/etc", ZipEntry::Kind::Link}}), "link"},
        {"no database folder", {{"other/info.txt", "2025.01.01\n"}}, "no folder"},
        {"not a zip archive", {}, "not a zip"},
        // The monitor's own loader and limits judge the database before it is swapped in.
        {"an index over the monitor's limit",
         {{"MoorlinePatchMAC/info.txt", "2099.01.01\nHV3100A\n" + std::string(300 * 1024, '\n')},
          hv3100a},
         "larger than"},
        {"an index naming no model",
         {{"MoorlinePatchMAC/info.txt", "2099.01.01\n"}},
         "names no model"},
        {"a model the loader refuses",
         with({{"MoorlinePatchMAC/info.txt", "2099.01.01\nHV3100A\nBroken\n"},
               {"MoorlinePatchMAC/Broken.plist", "<plist><dict>"}}),
         "\"Broken.plist\" is not a property list"},
    };
    for (const auto& c : cases) {
        std::string archive = download(c.entries);
        // A case without entries gets its archive overwritten with the text of a server's error
        // answer, under a name that still ends in .zip.
        if (c.entries.empty())
            std::ofstream(archive) << "<Error><Code>BlobNotFound</Code></Error>";
        // A new string for each case keeps an earlier message from matching.
        std::string error;
        EXPECT_FALSE(manager.unzip(archive, &error)) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
        // Index and directory are checked after every refusal, so a partly installed database or a
        // forgotten staging directory shows up with the case that caused it.
        EXPECT_EQ(installedIndex(), before) << c.name;
        EXPECT_EQ(dataDirectoryEntries(), std::vector<std::string>{"MoorlinePatchMAC"}) << c.name;
    }
    // The absolute name must not have been written below the install root either.
    EXPECT_FALSE(fs::exists(root / "tmp/evil"));

    std::string error;
    EXPECT_FALSE(manager.unzip(downloads / "missing.zip", &error));
    EXPECT_EQ(error, "unzip failed.");
    // The extension is looked at first: the file does not exist, yet the call succeeds because
    // there is nothing for it to do.
    EXPECT_TRUE(manager.unzip(downloads / "ignored.txt", &error)) << "not a .zip: ignored";

    // Beside the folder, an archive's other entries never reach the data directory.
    ASSERT_TRUE(manager.unzip(download(with({{"configuation.plist", "replaced"}})), &error))
        << error;
    EXPECT_EQ(installedIndex(), "2025.01.01\nHV3100A\n");
    EXPECT_EQ(dataDirectoryEntries(), std::vector<std::string>{"MoorlinePatchMAC"});
}

TEST(ZipExtractor, RefusesTooManyEntriesOrBytesBeforeWritingAnything) {
    test::TempDir directory;
    const std::string archive = directory / "a.zip";
    // The contents add up to 1 + 600 + 1 = 602 bytes in three entries, which the limits below
    // straddle.
    ASSERT_TRUE(test::writeZip(archive, {{"a", "1"}, {"b", std::string(600, 'b')}, {"c", "3"}}));
    fs::create_directory(directory / "out");
    struct Case {
        // In order: total bytes, number of entries, file mode and directory mode. Both limits are
        // inclusive, so 602 bytes in three entries pass with limits of exactly 602 and 3, while
        // 601 refuses them.
        ZipExtractor::Limits limits;
        const char* reason; // none: extracted
    } cases[] = {
        {{1000, 2, 0644, 0755}, "more than 2 entries"},
        {{601, 3, 0644, 0755}, "more than 601 bytes"},
        {{602, 3, 0644, 0755}, nullptr},
    };
    for (const auto& c : cases) {
        std::string error;
        // A case without a reason is the one expected to succeed.
        EXPECT_EQ(ZipExtractor::extract(archive, directory / "out", c.limits, &error), !c.reason);
        if (c.reason) {
            EXPECT_NE(error.find(c.reason), std::string::npos) << error;
            // All cases extract into the same directory, so the successful one has to come last.
            EXPECT_TRUE(fs::is_empty(directory / "out"));
        }
    }
    EXPECT_EQ(readFile(directory / "out/c"), "3");
    // This is 0644, the file mode given in the limits.
    EXPECT_EQ(fs::status(directory / "out/b").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                  fs::perms::others_read);
}

TEST(MLPackageLauncher, OpensEveryPackageOfAnArchiveFromAPrivateDirectory) {
    test::TempDir root;
    FakeStandardDirectories directories(root.path());
    MLPaths paths(directories);
    const MLInstallPaths installPaths(paths);
    // The temporary directory is made here, before the launcher needs it as the parent of its own
    // directories.
    fs::create_directories(installPaths.tmpDirectory());
    FakeWorkspace workspace;
    MLPackageLauncher launcher(workspace, installPaths);

    const std::string archive = root / "download.zip";
    // The package lies in a folder whose name contains a space, beside a file that is not a
    // package and must not be opened.
    ASSERT_TRUE(test::writeZip(archive, {{"Moorline 2.0/", "", ZipEntry::Kind::Directory},
                                         {"Moorline 2.0/moorline_2.0.0_amd64.deb", "!<arch>\n"},
                                         {"Moorline 2.0/README.txt", "read me"}}));
    std::string error;
    ASSERT_TRUE(launcher.unzipAndThenLaunchTheZipAtPath(archive, &error)) << error;
    ASSERT_EQ(workspace.opened.size(), 1u);
    const fs::path package = workspace.opened[0];
    EXPECT_EQ(package.filename(), "moorline_2.0.0_amd64.deb");
    EXPECT_EQ(readFile(package), "!<arch>\n");
    // The package is one folder deep in the archive, so the directory made for the extraction is
    // two levels up.
    const fs::path unzipDirectory = package.parent_path().parent_path();
    EXPECT_EQ(unzipDirectory.parent_path(), installPaths.tmpDirectory());
    EXPECT_EQ(fs::status(unzipDirectory).permissions(), fs::perms::owner_all) << "private";
    // The archive is deleted after it is unpacked, which is why the same path can be written again
    // below.
    EXPECT_FALSE(fs::exists(archive));

    // A second archive gets a directory of its own.
    ASSERT_TRUE(test::writeZip(archive, {{"b.deb", "b"}}));
    ASSERT_TRUE(launcher.unzipAndThenLaunchTheZipAtPath(archive, &error)) << error;
    ASSERT_EQ(workspace.opened.size(), 2u);
    // This package lies at the top of its archive, so one level up is already the extraction
    // directory.
    EXPECT_NE(fs::path(workspace.opened[1]).parent_path(), unzipDirectory);

    // A package is opened as it is; an escaping archive opens nothing.
    ASSERT_TRUE(launcher.launchThePKGAtPath(root / "direct.deb", &error));
    // The path is handed to the workspace unchanged; the file was never created, so its existence
    // is not checked first.
    EXPECT_EQ(workspace.opened.back(), root / "direct.deb");
    // A file that is not a package is passed over and still counts as success.
    EXPECT_TRUE(launcher.launchThePKGAtPath(root / "notes.txt", &error));
    // The first entry alone could be opened, but one escaping name refuses the whole archive.
    ASSERT_TRUE(test::writeZip(archive, {{"ok.deb", "x"}, {"../../escape.deb", "x"}}));
    EXPECT_FALSE(launcher.unzipAndThenLaunchTheZipAtPath(archive, &error));
    // The three are the package of each of the first two archives and direct.deb.
    EXPECT_EQ(workspace.opened.size(), 3u);
    EXPECT_FALSE(launcher.unzipAndThenLaunchTheZipAtPath(root / "gone.zip", &error));
    EXPECT_EQ(error, "unzip failed.");
}

} // namespace
} // namespace moorline
