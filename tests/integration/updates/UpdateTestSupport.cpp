/*
 * Runs the client and the tray program for the update tests and waits for what they do. Requests
 * go through a wrapper that stores the real client's answer, passes it on and then counts it,
 * while runUntil keeps the Qt event loop turning until a test sees the count it wants. The fixture
 * hands out the process-wide sandbox and empties its server directory before a test. Key pairs are
 * made once by a script and serve for publishing, signing and trusting.
 */
#include "tests/integration/updates/UpdateTestSupport.h"

#include "platform/linux/ApplicationBusName.h"
#include "tests/support/RunProgram.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <fstream>
#include <sstream>

namespace moorline::test {

namespace fs = std::filesystem;

namespace {

UpdateConfiguration configurationOf(const std::string& origin, bool requireSignature) {
    UpdateConfiguration configuration;
    configuration.address = UpdateServerAddress(origin);
    configuration.requireSignature = requireSignature;
    return configuration;
}

} // namespace

// A file that cannot be opened reads as an empty string, without an error, so a comparison of two
// missing files would succeed.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The condition is asked before the clock, so it still counts when the last turn of the loop
// fulfils it. The limit is checked between turns: a slow handler can exceed it.
bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done()) {
        if (elapsed.elapsed() > limit.count())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

// Signatures are required exactly when keys are given. Moving the keys out leaves the optional
// engaged, so has_value() is right in whichever order the arguments are evaluated.
CountingClient::CountingClient(const std::string& origin, std::optional<TrustedKeys> keys,
                               const std::string& temporary, MLNetworkAPI::Timeouts timeouts)
    : client_(configurationOf(origin, keys.has_value()), keys ? std::move(*keys) : TrustedKeys(),
              temporary, timeouts) {}

// The counter goes up last, so a test that sees it change knows that lastCheck is set and the
// completion has run. The callback holds this, so the object must outlive the request.
void CountingClient::checkVersionCompleteBlock(CheckCompletion completion) {
    client_.checkVersionCompleteBlock([this, completion](const VersionCheck& check) {
        lastCheck = check;
        completion(check);
        ++checks;
    });
}

void CountingClient::downloadFromURL(const std::string& url,
                                     const std::optional<std::string>& directory, Progress progress,
                                     DownloadCompletion completion) {
    client_.downloadFromURL(url, directory, progress,
                            [this, completion](const DownloadResult& result) {
                                lastDownload = result;
                                completion(result);
                                ++downloads;
                            });
}

void UpdateServer::SetUp() {
    sandbox = UpdateSandbox::instance();
    if (!sandbox) {
        // This variable turns a missing sandbox into a failure instead of a skip; either way SetUp
        // returns here and the test body does not run.
        if (std::getenv("MOORLINE_REQUIRE_NETNS"))
            FAIL() << sandboxReason;
        GTEST_SKIP() << sandboxReason;
    }
    for (const auto& entry : fs::directory_iterator(sandbox->updateDirectory()))
        fs::remove_all(entry.path());
}

void UpdateServer::serve(const std::string& name, const std::string& content) {
    std::ofstream(sandbox->updateDirectory() + "/" + name, std::ios::binary) << content;
}

UpdateKeys& UpdateKeys::shared() {
    static UpdateKeys keys;
    return keys;
}

UpdateKeys::UpdateKeys() {
    for (const char* name : {"trusted", "new", "unknown"}) {
        // The script gets a path without an extension, DIR/trusted for example, and the accessors
        // expect DIR/trusted.key and DIR/trusted.pem.
        const auto made = runProgram(std::string(MOORLINE_SOURCE_DIR) + "/scripts/make-update-key",
                                     {dir_ / name});
        EXPECT_EQ(made.exitStatus, 0) << made.error;
    }
}

TrustedKeys UpdateKeys::trusted(const std::vector<std::string>& names) const {
    TrustedKeys keys;
    for (const std::string& name : names) {
        std::string error;
        EXPECT_TRUE(keys.addPem(readFile(publicKey(name)), &error)) << name << ": " << error;
    }
    return keys;
}

void UpdateKeys::trustIn(const std::string& root, const std::vector<std::string>& names) const {
    fs::create_directories(root + "/etc/moorline/keys");
    for (const std::string& name : names)
        fs::copy_file(publicKey(name), root + "/etc/moorline/keys/" + name + ".pem",
                      fs::copy_options::overwrite_existing);
}

bool UpdateKeys::sign(const std::string& name, const std::string& path) const {
    // Ed25519 signs the whole message and not a digest made beforehand, hence -rawin.
    return runProgram("openssl", {"pkeyutl", "-sign", "-inkey", privateKey(name), "-rawin", "-in",
                                  path, "-out", path + ".sig"})
               .exitStatus == 0;
}

std::optional<std::string> UpdateKeys::publish(const std::string& name,
                                               const std::vector<std::string>& arguments) const {
    std::vector<std::string> all = arguments;
    all.insert(all.end(), {"--key", privateKey(name)});
    const auto published =
        runProgram(std::string(MOORLINE_SOURCE_DIR) + "/scripts/publish-update", all);
    if (published.exitStatus == 0)
        return std::nullopt;
    // A silent failure still gets a text for the test's message.
    return published.error.empty() ? std::string("publish-update failed") : published.error;
}

bool TrayProgram::start(const std::string& root, std::string* error) {
    ChildProcess::Options options;
    options.path = std::string(MOORLINE_BIN_DIR) + "/Moorline";
    options.environment = environmentWith(
        {{"MOORLINE_ROOT", root}, {"QT_QPA_PLATFORM", "offscreen"}, {"LANG", "C.UTF-8"}});
    options.captureOutput = options.captureError = true;
    process_ = ChildProcess::start(options, error);
    return process_.has_value();
}

int TrayProgram::quit(std::string* output) {
    if (!process_)
        return -1;
    const auto quit =
        runProgram("dbus-send", {"--session", "--print-reply", "--dest=com.varnholt.Moorline",
                                 ApplicationBusName::kObjectPath,
                                 std::string(ApplicationBusName::kInterface) + "." +
                                     ApplicationBusName::kQuitMethod});
    std::string out, err;
    // Reads the output before waiting: a child blocked on a full pipe would never exit.
    process_->drain(&out, &err);
    const int status = process_->wait();
    if (output)
        *output = out + err + (quit.exitStatus == 0 ? "" : "quit: " + quit.error);
    // From here on outputFd() and a second quit() give -1.
    process_.reset();
    return status;
}

} // namespace moorline::test
