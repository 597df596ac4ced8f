#pragma once

#include "menubar/rules/VersionFile.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace moorline {

class UpdateServerAddress;

// The answer of one look at the version file.
struct VersionCheck {
    VersionFile answer;                    // empty after an error
    std::optional<std::string> error;      // the reading error's failure reason
    std::optional<std::string> notReached; // no answer at all: why the server was not reached
};

// How a download ended.
struct DownloadResult {
    static constexpr int kCancelled = -999;
    struct Error {
        int code;
        std::string description;
    };
    std::string filePath; // the downloaded file, when there is no error
    std::optional<Error> error;

    // Removes the downloaded file, if it is still there, and the private directory it was
    // downloaded into when that is then empty: for an archive whose content was taken or
    // refused.
    void removeFile() const {
        if (filePath.empty())
            return;
        std::error_code ignored;
        std::filesystem::remove(filePath, ignored);
        std::filesystem::remove(std::filesystem::path(filePath).parent_path(), ignored);
    }
};

// The update server's client, as the version manager and the about window use it. Completions
// and progress reach the caller on the main thread.
class UpdateServerClient {
public:
    using CheckCompletion = std::function<void(const VersionCheck&)>;
    // Bytes so far and in all; total is -1 while the server has not said.
    using Progress = std::function<void(std::int64_t completed, std::int64_t total)>;
    using DownloadCompletion = std::function<void(const DownloadResult&)>;

    virtual ~UpdateServerClient() = default;

    virtual const UpdateServerAddress& address() const = 0;
    // Fetches and parses the version file. A server that cannot be reached (refused, no
    // answer, name unknown) gives notReached and no error; any other failure gives error.
    virtual void checkVersionCompleteBlock(CheckCompletion completion) = 0;
    // Downloads url (spaces removed) into directory, or into a new private directory when
    // none is given, under the name the server suggests. Only one download is remembered.
    virtual void downloadFromURL(const std::string& url,
                                 const std::optional<std::string>& directory, Progress progress,
                                 DownloadCompletion completion) = 0;
    // Cancels the latest download; its completion gets the error kCancelled.
    virtual void cancelDownload() = 0;
};

} // namespace moorline
