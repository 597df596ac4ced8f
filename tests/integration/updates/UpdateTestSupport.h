#pragma once

// What the update tests share: the real client that counts its answers, the fixture that gives
// each test an empty server directory, signing keys made with scripts/make-update-key, and the
// tray program run against a temporary install root.
#include "common/ChildProcess.h"
#include "menubar/app/MLNetworkAPI.h"
#include "menubar/rules/TrustedKeys.h"
#include "tests/integration/updates/UpdateSandbox.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace moorline::test {

// Why the sandbox could not be entered (set by main).
inline std::string sandboxReason;
inline const std::string kModels = std::string(MOORLINE_SOURCE_DIR) + "/resources/models";

std::string readFile(const std::string& path);
// Runs the event loop until done() or the limit.
bool runUntil(const std::function<bool()>& done,
              std::chrono::milliseconds limit = std::chrono::seconds(30));

// The real client, counting what has come back from the server. Signatures are checked
// against keys when they are given; without, the client runs as with RequireSignature=no.
class CountingClient : public UpdateServerClient {
public:
    explicit CountingClient(const std::string& origin, std::optional<TrustedKeys> keys = {},
                            const std::string& temporary = std::filesystem::temp_directory_path(),
                            MLNetworkAPI::Timeouts timeouts = {});
    const UpdateServerAddress& address() const override { return client_.address(); }
    void checkVersionCompleteBlock(CheckCompletion completion) override;
    void downloadFromURL(const std::string& url, const std::optional<std::string>& directory,
                         Progress progress, DownloadCompletion completion) override;
    void cancelDownload() override { client_.cancelDownload(); }

    int checks = 0;
    int downloads = 0;
    VersionCheck lastCheck;
    DownloadResult lastDownload;

private:
    MLNetworkAPI client_;
};

class UpdateServer : public ::testing::Test {
protected:
    void SetUp() override;
    void serve(const std::string& name, const std::string& content);

    UpdateSandbox* sandbox = nullptr;
};

// Ed25519 key pairs by name, made once per test program with scripts/make-update-key.
class UpdateKeys {
public:
    static UpdateKeys& shared();

    std::string privateKey(const std::string& name) const { return dir_ / (name + ".key"); }
    std::string publicKey(const std::string& name) const { return dir_ / (name + ".pem"); }
    // The keys of these names, as the tray program loads them from a key directory.
    TrustedKeys trusted(const std::vector<std::string>& names) const;
    // Puts the public keys into ROOT/etc/moorline/keys.
    void trustIn(const std::string& root, const std::vector<std::string>& names) const;
    // Writes path.sig, signed with the key of this name.
    bool sign(const std::string& name, const std::string& path) const;
    // scripts/publish-update with --key of this name; its error output when it fails.
    std::optional<std::string> publish(const std::string& name,
                                       const std::vector<std::string>& arguments) const;

private:
    UpdateKeys();
    TempDir dir_;
};

// The tray program Moorline on the offscreen platform with a temporary install root. The
// private buses must be up before it starts.
class TrayProgram {
public:
    bool start(const std::string& root, std::string* error);
    // Its standard output while it runs (the log).
    int outputFd() const { return process_ ? process_->outputFd() : -1; }
    // Asks it to quit on the session bus and waits; its exit status, its output in output.
    int quit(std::string* output);

private:
    std::optional<ChildProcess> process_;
};

} // namespace moorline::test
