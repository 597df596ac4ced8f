#pragma once

#include "menubar/rules/UpdateServerAddress.h"
#include "menubar/rules/UpdateServerClient.h"

#include <string>
#include <vector>

namespace moorline::test {

// An update server client whose answers the test gives: checks and downloads wait until the
// test answers them, as the real client's answers arrive later from the event loop.
class FakeUpdateServerClient : public UpdateServerClient {
public:
    struct Download {
        std::string url;
        std::optional<std::string> directory;
        Progress progress;
        DownloadCompletion completion;
    };

    const UpdateServerAddress& address() const override { return address_; }
    void checkVersionCompleteBlock(CheckCompletion completion) override {
        checks.push_back(std::move(completion));
    }
    void downloadFromURL(const std::string& url, const std::optional<std::string>& directory,
                         Progress progress, DownloadCompletion completion) override {
        downloads.push_back({url, directory, std::move(progress), std::move(completion)});
    }
    void cancelDownload() override {
        ++cancels;
        if (!downloads.empty())
            finishDownload({"", DownloadResult::Error{DownloadResult::kCancelled, "cancelled"}});
    }

    // Answers the oldest waiting check.
    void answerCheck(const VersionCheck& check) {
        auto completion = std::move(checks.front());
        checks.erase(checks.begin());
        completion(check);
    }
    void answerCheck(const std::string& versionFile) {
        answerCheck(VersionCheck{VersionFile::parse(versionFile), {}, {}});
    }
    // Ends the latest download.
    void finishDownload(const DownloadResult& result) {
        auto completion = std::move(downloads.back().completion);
        downloads.pop_back();
        if (completion)
            completion(result);
    }

    UpdateServerAddress address_{"https://updates.test"};
    std::vector<CheckCompletion> checks;
    std::vector<Download> downloads;
    int cancels = 0;
};

} // namespace moorline::test
