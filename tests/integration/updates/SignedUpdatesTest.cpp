// Signed updates against the HTTPS test server: files published and signed by
// scripts/publish-update are taken; every file without a valid signature by a trusted key, and a
// database older than the installed one, is refused with nothing installed and nothing left in
// the temporary directory, and a check by hand in the about window says so. Failures of checks
// and downloads say what happened; the tray program checks once the network comes up.
#include "common/MLConfigurationManager.h"
#include "common/MLPaths.h"
#include "common/NotificationCenter.h"
#include "common/NotificationNames.h"
#include "common/RVLocalizedStringManager.h"
#include "common/SettingsKeys.h"
#include "menubar/app/ImageLibrary.h"
#include "menubar/rules/MLInstallPaths.h"
#include "menubar/rules/MLVersionManager.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeDistributedNotificationCenter.h"
#include "platform/fake/FakeReachability.h"
#include "platform/fake/FakeStandardDirectories.h"
#include "platform/fake/FakeWorkspace.h"
#include "tests/integration/updates/UpdateTestSupport.h"
#include "tests/support/AboutWindowDriver.h"
#include "tests/support/BusNotifications.h"
#include "tests/support/OutputWatcher.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace moorline {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::CountingClient;
using test::readFile;
using test::runUntil;
using test::UpdateKeys;

// Lies between the other two dates that the tests publish, so 2030.01.01 counts as newer and
// 2020.01.01 as older. It is ten characters long, the length that installedDate() reads back.
constexpr const char* kInstalledDate = "2024.01.01";

// Replaces whatever the file held. The stream is a temporary that closes at the end of the
// statement, so a signing or reading step that follows at once sees all the bytes.
void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A copy of the sample database whose info.txt starts with date.
std::string modelsDated(const test::TempDir& work, const std::string& name,
                        const std::string& date) {
    const std::string directory = work / name;
    // Without options this creates the directory and copies the files directly inside the source,
    // but no subdirectories.
    fs::copy(test::kModels, directory);
    std::string index = readFile(directory + "/info.txt");
    // Only the text before the first newline gives way to the date; the newline and the rest stay.
    // If there is no newline, find() gives npos and the whole text is replaced.
    index.replace(0, index.find('\n'), date);
    writeFile(directory + "/info.txt", index);
    return directory;
}

// A directory that cannot be opened gives an empty list, just as an empty one does. The order of
// the names is unspecified, which does not matter here because callers compare with an empty list.
std::vector<std::string> entriesOf(const std::string& directory) {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(directory, ignored))
        names.push_back(entry.path().filename().string());
    return names;
}

// A TCP server on loopback that takes connections and never says a word.
class SilentServer {
public:
    // Port 0 lets the kernel choose a free port, which getsockname() then reads back; port_ stays
    // 0 if one of the steps fails. Nothing ever calls accept(): the kernel completes the handshake
    // for connections in the backlog, so a client connects and then waits for a TLS answer until
    // its own time limit ends.
    SilentServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::listen(fd_, 8) == 0 &&
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port_ = ntohs(address.sin_port);
    }
    ~SilentServer() { ::close(fd_); }
    std::string origin() const { return "https://localhost:" + std::to_string(port_); }

private:
    int fd_ = -1;
    int port_ = 0;
};

// One laptop on the real client: an install root whose database is of kInstalledDate, its
// version manager (checking at the first reachability report) and its about window.
class Laptop {
public:
    // The client gets the path of the tmp directory before the directory exists; the body creates
    // it, so it is there before a test starts a check. Passing no keys stands for
    // RequireSignature=no.
    Laptop(const std::string& origin, std::optional<TrustedKeys> keys,
           const std::string& version = "1.0.0")
        : client(origin, std::move(keys), root / "tmp"),
          manager({client, reachability, timers, localCenter, center, paths, version}) {
        fs::copy(test::kModels, *paths.modelDirectory(), fs::copy_options::overwrite_existing);
        std::string index = readFile(*paths.modelInfoPath());
        index.replace(0, index.find('\n'), kInstalledDate);
        writeFile(*paths.modelInfoPath(), index);
        fs::create_directories(root / "tmp");
        settings.setBool(true, kUserDefaultsKeyIsUpgradeEnable);
        settings.synchronize();
    }
    // Compares well with a bare date because the file begins with one: ten characters cover
    // YYYY.MM.DD. An empty file gives an empty string rather than an exception.
    std::string installedDate() const { return readFile(*paths.modelInfoPath()).substr(0, 10); }
    std::vector<std::string> leftBehind() const { return entriesOf(root / "tmp"); }
    // Opens the about window, clicks its update button and answers the alerts that come up.
    const std::vector<std::string>& clickUpdate(std::deque<bool> answers) {
        // The environment is built when the window asks for it and refers to this laptop's
        // members, so the laptop must stay in place while the window is in use.
        about.open({"", RVLocalizedStringManager::sharedInstance(), images, &settings, [this] {
                        return UpdateEnvironment{manager, localCenter, workspace, installPaths};
                    }});
        // Holds one answer for each expected alert, in order. The wait below ends when the
        // answerer is done, and the returned list belongs to the answerer, so callers that keep it
        // take a copy.
        about.clickUpdate(std::move(answers));
        EXPECT_TRUE(runUntil([&] { return about.answerer.done(); }));
        return about.answerer.alerts;
    }

    // The order of these members matters, because they are constructed from top to bottom:
    // directories needs root, paths needs directories, timers needs clock, and manager needs
    // everything named in its initializer. Destruction runs the other way, so the window goes
    // first and the root directory last.
    test::TempDir root;
    FakeStandardDirectories directories{root.path()};
    MLPaths paths{directories};
    CountingClient client;
    FakeClock clock;
    ClockTimer timers{clock};
    FakeReachability reachability;
    NotificationCenter localCenter;
    FakeDistributedNotificationCenter center;
    MLVersionManager manager;
    MLConfigurationManager settings{paths, MLConfigurationManager::Variant::Full};
    FakeWorkspace workspace;
    const MLInstallPaths installPaths{paths};
    ImageLibrary images{ImageLibrary::defaultDirectory(), false};
    test::AboutWindowDriver about;
};

// Each test fills the server's directory with publish(), may then damage or remove single files,
// and lets a client loose on the result. The helpers are const so that the tamper functions can
// use them through a const reference.
class SignedUpdates : public test::UpdateServer {
public:
    std::string file(const std::string& name) const {
        return sandbox->updateDirectory() + "/" + name;
    }
    // Empties the directory but keeps the directory itself, which is created only once, when the
    // sandbox starts. Without this, files from one case could still be served in the next.
    void clearServer() const {
        for (const auto& entry : fs::directory_iterator(sandbox->updateDirectory()))
            fs::remove_all(entry.path());
    }
    // The version file, the package and a database of this date, signed with signer's key.
    void publish(const std::string& signer, const std::string& date) const {
        test::TempDir work;
        // These eight bytes are the magic line that opens an ar archive, and so a .deb. No test
        // installs the package; the download test compares the received file with the same bytes.
        writeFile(work / "moorline.deb", "!<arch>\n");
        // The suite's version is fixed at 1.0.0, the same as a Laptop's default, so normally only
        // the database can be newer. A Laptop built with 0.9.0 is offered the package as well.
        const auto problem = keys.publish(signer, {"--base-url", sandbox->origin(), "--output",
                                                   sandbox->servedDirectory(), "--version", "1.0.0",
                                                   "--package", work / "moorline.deb", "--models",
                                                   modelsDated(work, "models", date)});
        // A fatal assertion in a helper returns from the helper only: the calling test is marked
        // as failed but goes on.
        ASSERT_FALSE(problem) << *problem;
    }

    // The install root of a tray program that checks this server and trusts "trusted".
    void prepareTrayRoot(test::TempDir& root) const {
        // The paths are relative to the root that the tray program is later started with, so it
        // reads this configuration and not the machine's own.
        root.writeFile("etc/moorline/update.conf", "UpdateServer=" + sandbox->origin() + "\n");
        keys.trustIn(root.path(), {"trusted"});
        fs::create_directories(root / "tmp");
    }

    const UpdateKeys& keys = UpdateKeys::shared();
};

// Each case publishes a fresh set of files, tampers with it and then goes through two laptops, one
// checking automatically and one by hand. The second is new, so a database installed by the first
// cannot hide a failure.
TEST_F(SignedUpdates, OnlyADatabaseSignedByATrustedKeyAndNotOlderIsInstalled) {
    using Tamper = std::function<void(const SignedUpdates&)>;
    // The defaults describe a plain refusal with the trusted key and a newer date, so a row lists
    // its fields only as far as the last one that differs.
    struct Case {
        const char* name;
        std::vector<std::string> trusted; // none: RequireSignature=no
        std::string signer = "trusted";
        Tamper tamper = nullptr;
        bool installed = false;
        std::string error = ""; // part of the check's or the download's error
        std::string date = "2030.01.01";
        std::string said = ""; // part of the about window's alert, when it is not the error
    };
    // Also marks the cases that stop at the version file, before an archive is fetched; the check
    // by hand below uses it for that.
    const std::string versionRefused = "The version file is not signed by a trusted key.";
    const std::string archiveRefused = "MoorlinePatchMAC.zip is not signed by a trusted key.";
    // The bytes are captured by value, because the returned function runs long after the parameter
    // of this one is gone.
    const auto archiveSignature = [](const std::string& bytes) -> Tamper {
        return [bytes](const SignedUpdates& t) {
            writeFile(t.file("MoorlinePatchMAC.zip.sig"), bytes);
        };
    };
    // Rows that damage only the archive leave the version file's signature intact, so the check
    // succeeds and the refusal has to come from the download. The truncated signature is cut to 63
    // bytes, one fewer than the 64 of the wrong one.
    const Case cases[] = {
        {"signed by the trusted key", {"trusted"}, "trusted", nullptr, true},
        {"rotation: signed by the new key while the old one is still trusted",
         {"trusted", "new"},
         "new",
         nullptr,
         true},
        {"signed by a key that has been withdrawn",
         {"new"},
         "trusted",
         nullptr,
         false,
         versionRefused},
        {"signed by an unknown key", {"trusted"}, "unknown", nullptr, false, versionRefused},
        {"version file without signature",
         {"trusted"},
         "trusted",
         [](const SignedUpdates& t) { fs::remove(t.file("MoorlnverMac.txt.sig")); },
         false,
         versionRefused},
        {"archive without signature",
         {"trusted"},
         "trusted",
         [](const SignedUpdates& t) { fs::remove(t.file("MoorlinePatchMAC.zip.sig")); },
         false,
         archiveRefused},
        {"archive with a wrong signature",
         {"trusted"},
         "trusted",
         archiveSignature(std::string(64, '\x5a')),
         false,
         archiveRefused},
        {"archive with the signature of another file",
         {"trusted"},
         "trusted",
         [](const SignedUpdates& t) {
             // This is a genuine signature by the trusted key, but over other bytes. It is refused
             // only if the signature is checked against the archive's own content.
             fs::copy_file(t.file("MoorlnverMac.txt.sig"), t.file("MoorlinePatchMAC.zip.sig"),
                           fs::copy_options::overwrite_existing);
         },
         false,
         archiveRefused},
        {"archive with a truncated signature",
         {"trusted"},
         "trusted",
         [](const SignedUpdates& t) { fs::resize_file(t.file("MoorlinePatchMAC.zip.sig"), 63); },
         false,
         archiveRefused},
        {"archive signed by an unknown key",
         {"trusted"},
         "trusted",
         [](const SignedUpdates& t) {
             // Replaces the archive's signature alone; the version file is still signed by the
             // trusted key.
             ASSERT_TRUE(t.keys.sign("unknown", t.file("MoorlinePatchMAC.zip")));
         },
         false,
         archiveRefused},
        {"an older database, signed, announced as newer",
         {"trusted"},
         "trusted",
         [](const SignedUpdates& t) {
             // The announcement now says 2030.01.01 while the archive still holds 2020.01.01. Both
             // files have valid signatures in the end, so only comparing the archive's own date
             // with the installed 2024.01.01 can stop it. Should the date not be found, replace()
             // throws instead of leaving the file unchanged.
             std::string version = readFile(t.file("MoorlnverMac.txt"));
             version.replace(version.find("2020.01.01"), 10, "2030.01.01");
             writeFile(t.file("MoorlnverMac.txt"), version);
             // The edit made the old signature invalid; without a new one the case would end at
             // the version file.
             ASSERT_TRUE(t.keys.sign("trusted", t.file("MoorlnverMac.txt")));
         },
         false,
         "",
         "2020.01.01",
         "the archive's database is older than the installed one (2020.01.01 before 2024.01.01)"},
        {"unsigned files with RequireSignature=no",
         {},
         "trusted",
         [](const SignedUpdates& t) {
             // Both files that a database update needs lose their signatures, and the laptop gets
             // no keys, so the installation must go through.
             for (const char* name : {"MoorlnverMac.txt.sig", "MoorlinePatchMAC.zip.sig"})
                 fs::remove(t.file(name));
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearServer();
        publish(c.signer, c.date);
        if (c.tamper)
            c.tamper(*this);

        // An empty list becomes nullopt, meaning that no signature is required. That differs from
        // a set of keys that happens to be empty, which would match no signature.
        const auto trusted = [&] {
            return c.trusted.empty() ? std::nullopt : std::optional(keys.trusted(c.trusted));
        };

        // The automatic check, at the first report that says reachable.
        {
            Laptop laptop(sandbox->origin(), trusted());
            laptop.reachability.report();
            CountingClient& client = laptop.client;
            ASSERT_TRUE(runUntil([&] { return client.checks == 1; }));
            // A failed check starts no download, so waiting for one would only run into the time
            // limit.
            if (!client.lastCheck.error) {
                ASSERT_TRUE(runUntil([&] { return client.downloads == 1; }));
            }
            // The errors of both stages are joined, so a case need not say which stage refuses.
            // The older database expects no error here: its check and download succeed, and it is
            // turned down afterwards.
            std::string errors = client.lastCheck.error.value_or("");
            if (client.lastDownload.error)
                errors += client.lastDownload.error->description;
            if (c.error.empty()) {
                EXPECT_EQ(errors, "");
            } else {
                EXPECT_NE(errors.find(c.error), std::string::npos) << errors;
            }
            // Nothing waits between the counted download and this line, so installing and cleaning
            // up must be over by the time the download is counted.
            EXPECT_EQ(laptop.installedDate(), c.installed ? c.date : kInstalledDate);
            EXPECT_EQ(laptop.leftBehind(), std::vector<std::string>{}) << "nothing left behind";
        }

        // A check by hand ends with the database it found and says what became of it.
        Laptop laptop(sandbox->origin(), trusted());
        const auto alerts = laptop.clickUpdate({false});
        // A text given by the case wins, then success, then the expected error. The older database
        // takes the first way, an accepted one the second and a missing signature the third.
        const std::string said = !c.said.empty() ? c.said
                                 : c.installed   ? "Moorline is up to date."
                                                 : c.error;
        ASSERT_EQ(alerts.size(), 1u);
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        EXPECT_EQ(alerts[0].rfind("Update | ", 0), 0u) << alerts[0];
        EXPECT_NE(alerts[0].find(said), std::string::npos) << alerts[0];
        // A refused version file ends the check before there is a database to install, so the
        // sentence about nothing being installed is expected only for the later refusals.
        if (!c.installed && c.error != versionRefused) {
            EXPECT_NE(alerts[0].find(MLVersionManager::kNotInstalled), std::string::npos)
                << alerts[0];
        }
        EXPECT_EQ(laptop.installedDate(), c.installed ? c.date : kInstalledDate);
        EXPECT_EQ(laptop.leftBehind(), std::vector<std::string>{}) << "nothing left behind";
    }
}

// A package download that fails ends its progress window before its alert comes up: the
// progress window stays on top of every window, and an alert under it could not be answered.
TEST_F(SignedUpdates, AFailedPackageDownloadEndsItsProgressWindowBeforeItsAlert) {
    struct Case {
        const char* name;
        std::function<void()> tamper;
        std::string error; // the start of the download's error
    } cases[] = {
        {"a package the server does not have",
         [&] {
             // Points the announcement at a file that was never published; 22 is the length of
             // installMoorlineMAC.deb. The file is signed again so that the check passes and the
             // failure comes from the download.
             std::string version = readFile(file("MoorlnverMac.txt"));
             version.replace(version.find("installMoorlineMAC.deb"), 22, "missing.deb");
             writeFile(file("MoorlnverMac.txt"), version);
             ASSERT_TRUE(keys.sign("trusted", file("MoorlnverMac.txt")));
         },
         "The server answered 404"},
        {"a package without signature", [&] { fs::remove(file("installMoorlineMAC.deb.sig")); },
         "installMoorlineMAC.deb is not signed by a trusted key."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearServer();
        publish("trusted", kInstalledDate); // a newer suite, no newer database
        c.tamper();

        // 0.9.0 is below the published 1.0.0, so the package is offered, while the equal database
        // date keeps a database update out of the way.
        Laptop laptop(sandbox->origin(), keys.trusted({"trusted"}), "0.9.0");
        // Install the newer suite: yes; the download's error: OK.
        const auto alerts = laptop.clickUpdate({true, false});
        ASSERT_EQ(alerts.size(), 2u);
        EXPECT_NE(alerts[0].find("Do you want to install it now?"), std::string::npos) << alerts[0];
        EXPECT_EQ(alerts[1].rfind("Update | " + c.error, 0), 0u) << alerts[1];
        EXPECT_EQ(laptop.client.downloads, 1);
        // One entry is expected for each alert, the question first and the error second, and in
        // neither may the progress window be showing.
        EXPECT_EQ(laptop.about.answerer.progressShownWithAlert, (std::vector<bool>{false, false}))
            << "the progress window is gone before the alert comes up";
        EXPECT_FALSE(laptop.about.view().progressWC());
        // A package that failed to arrive or to verify must not be handed to the desktop to open.
        EXPECT_TRUE(laptop.workspace.opened.empty());
        EXPECT_EQ(laptop.leftBehind(), std::vector<std::string>{}) << "nothing left behind";
    }
}

// The files are published once and the cases share them, so their order counts: the signed package
// is fetched before its signature is removed, and the version file is spoilt last.
TEST_F(SignedUpdates, ChecksAndDownloadsSayWhatHappened) {
    publish("trusted", "2030.01.01");
    test::TempDir temporary;
    const std::string packageURL =
        sandbox->origin() + "/software/version/moorline/mac/installMoorlineMAC.deb";
    const SilentServer silent;
    // Short limits let the two cases against the silent server end quickly.
    const MLNetworkAPI::Timeouts quick{1500, 1500};

    struct Case {
        const char* name;
        std::string origin;
        std::string url; // empty: a check
        std::function<void()> prepare = nullptr;
        std::string expect = ""; // the error or, for a server not reached, its reason
        bool notReached = false;
        std::string temporary = "";
    } cases[] = {
        {"a signed package", sandbox->origin(), packageURL},
        {"a package without signature", sandbox->origin(), packageURL,
         [&] { fs::remove(file("installMoorlineMAC.deb.sig")); },
         "installMoorlineMAC.deb is not signed by a trusted key."},
        {"a package the server does not have", sandbox->origin(),
         sandbox->origin() + "/software/version/moorline/mac/missing.deb", nullptr,
         "The server answered 404"},
        {"a download from a server that does not answer", silent.origin(),
         silent.origin() + "/a.deb", nullptr, "The update server did not answer."},
        {"a download without a private directory", sandbox->origin(), packageURL, nullptr,
         "The download cannot start: " + (temporary / "gone") + ": No such file or directory",
         false, temporary / "gone"},
        {"a check of a server that does not answer", silent.origin(), "", nullptr,
         "The update server did not answer.", true},
        {"a check of a version file that is not one", sandbox->origin(), "",
         [&] {
             // The expected message shows how foreign text is made fit for display: the escape
             // character turns into a question mark and the text is cut at 80 characters, here the
             // 10 of ?[2J<html> and 70 of the 100 x.
             writeFile(file("MoorlnverMac.txt"), "\x1b[2J<html>" + std::string(100, 'x') + "\n");
             // With a valid signature the file gets past verification, so the error is about its
             // content.
             ASSERT_TRUE(keys.sign("trusted", file("MoorlnverMac.txt")));
         },
         "The version file cannot be read: \"?[2J<html>" + std::string(70, 'x') + "\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.prepare)
            c.prepare();
        // The directory named gone is never created, which is what keeps that download from
        // starting.
        const std::string directory = c.temporary.empty() ? temporary.path() : c.temporary;
        // A new client for each case starts its counters from zero, so waiting for a count of 1
        // cannot be met by an earlier case.
        CountingClient client(c.origin, keys.trusted({"trusted"}), directory, quick);
        if (c.url.empty()) {
            client.checkVersionCompleteBlock([](const VersionCheck&) {});
            ASSERT_TRUE(runUntil([&] { return client.checks == 1; }));
            // A server that cannot be reached is reported apart from an answer that was refused,
            // and each case looks at the field it expects.
            const auto& said = c.notReached ? client.lastCheck.notReached : client.lastCheck.error;
            EXPECT_EQ(said.value_or(""), c.expect);
            continue;
        }
        client.downloadFromURL(c.url, std::nullopt, nullptr, [](const DownloadResult&) {});
        ASSERT_TRUE(runUntil([&] { return client.downloads == 1; }));
        const DownloadResult& result = client.lastDownload;
        if (c.expect.empty()) {
            ASSERT_FALSE(result.error) << result.error->description;
            EXPECT_EQ(fs::path(result.filePath).filename(), "installMoorlineMAC.deb");
            EXPECT_EQ(readFile(result.filePath), "!<arch>\n");
            // A successful download leaves its file to the receiver. Without this call the check
            // for leftovers below would find it.
            result.removeFile();
        } else {
            ASSERT_TRUE(result.error);
            EXPECT_EQ(result.error->description.rfind(c.expect, 0), 0u)
                << result.error->description;
            // A failure must stay distinguishable from a download that was cancelled.
            EXPECT_NE(result.error->code, DownloadResult::kCancelled);
        }
        // Looks at the parent even in the case of the missing directory, so creating that
        // directory would show up too.
        EXPECT_EQ(entriesOf(temporary.path()), std::vector<std::string>{}) << "nothing left";
    }

    // A refused update.conf line: no server is asked, every check and download names the line.
    UpdateConfiguration refused = UpdateConfiguration::parse("UpdateServer=http://h.test\n");
    ASSERT_TRUE(refused.problem);
    // The configuration is refused because its address uses http. The plain client is used here,
    // so the answers are collected by the callbacks themselves.
    MLNetworkAPI network(refused, keys.trusted({"trusted"}), temporary.path());
    std::optional<VersionCheck> check;
    network.checkVersionCompleteBlock([&](const VersionCheck& answer) { check = answer; });
    ASSERT_TRUE(runUntil([&] { return check.has_value(); }));
    EXPECT_EQ(check->error, "line 1: UpdateServer must be https://HOST[:PORT]");
    std::optional<DownloadResult> download;
    network.downloadFromURL(packageURL, std::nullopt, nullptr,
                            [&](const DownloadResult& result) { download = result; });
    // There is no wait before this line: the refusal has to reach the callback before
    // downloadFromURL() returns.
    ASSERT_TRUE(download && download->error);
    EXPECT_EQ(download->error->description, *check->error);
}

// The tray program refuses an archive without signature, says so on its log, and leaves the
// installed database and /tmp as they were.
TEST_F(SignedUpdates, TheTrayProgramRefusesAnUnsignedDatabaseAndSaysSo) {
    test::PrivateSystemBus systemBus;
    test::PrivateSessionBus sessionBus;
    ASSERT_TRUE(systemBus.started()) << systemBus.error();
    ASSERT_TRUE(sessionBus.started()) << sessionBus.error();
    publish("trusted", "2030.01.01");
    // The version file keeps its signature, so the program gets as far as the archive and refuses
    // it there.
    fs::remove(file("MoorlinePatchMAC.zip.sig"));

    test::TempDir root;
    prepareTrayRoot(root);
    // Works out the same paths as the program under test from the same root, so the test can look
    // at its files from outside.
    FakeStandardDirectories directories(root.path());
    MLPaths paths(directories);
    test::TrayProgram tray;
    std::string error;
    ASSERT_TRUE(tray.start(root.path(), &error)) << error;
    test::OutputWatcher log(tray.outputFd());
    // The version manager's line comes once the refused archive has been removed.
    EXPECT_TRUE(log.found(std::string(MLVersionManager::kNotInstalled) +
                              "MoorlinePatchMAC.zip is not signed by a trusted key.",
                          30s))
        << log.text();
    // This root starts without a database, unlike a Laptop, so the file's absence shows that
    // nothing was installed.
    EXPECT_FALSE(fs::exists(*paths.modelInfoPath())) << "nothing installed";
    EXPECT_EQ(entriesOf(root / "tmp"), std::vector<std::string>{});
    std::string output;
    EXPECT_EQ(tray.quit(&output), 0) << output;
}

// At login the network often comes up after the tray program: its first report says
// unreachable, and the check waits for the report that says reachable.
TEST_F(SignedUpdates, TheTrayProgramChecksOnceTheNetworkComesUp) {
    test::PrivateSystemBus systemBus;
    test::PrivateSessionBus sessionBus;
    ASSERT_TRUE(systemBus.started()) << systemBus.error();
    ASSERT_TRUE(sessionBus.started()) << sessionBus.error();
    // Listens before the program starts, so the notification cannot pass unseen.
    test::BusNotifications patches(kMLNotificationNameDidUpdatePatch);
    ASSERT_TRUE(patches.connected()) << patches.error();
    publish("trusted", "2030.01.01");

    test::TempDir root;
    prepareTrayRoot(root);
    FakeStandardDirectories directories(root.path());
    MLPaths paths(directories);

    // Only the link that carries the default route goes down. The server's certificate is for
    // localhost and loopback stays up, so what holds the check back is the reachability report,
    // not a failing connection.
    ASSERT_EQ(test::runProgram("ip", {"link", "set", "upd0", "down"}).exitStatus, 0);
    test::TrayProgram tray;
    std::string error;
    ASSERT_TRUE(tray.start(root.path(), &error)) << error;
    EXPECT_FALSE(patches.waitFor(3s)) << "no check while the network is down";
    ASSERT_EQ(test::runProgram("ip", {"link", "set", "upd0", "up"}).exitStatus, 0);
    // Linux drops the routes of a link that goes down, so the default route has to be set again;
    // replace works whether or not one exists.
    ASSERT_EQ(
        test::runProgram("ip", {"route", "replace", "default", "via", "10.213.0.2", "dev", "upd0"})
            .exitStatus,
        0);
    EXPECT_TRUE(patches.waitFor(30s)) << "the check ran once the network came up";
    EXPECT_EQ(readFile(*paths.modelInfoPath()).substr(0, 10), "2030.01.01");
    EXPECT_EQ(entriesOf(root / "tmp"), std::vector<std::string>{});

    std::string output;
    EXPECT_EQ(tray.quit(&output), 0) << output;
}

} // namespace
} // namespace moorline
