#pragma once

#include "menubar/rules/UpdateServerAddress.h"
#include "menubar/rules/UpdateServerClient.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

namespace moorline {

// The update server's client on Qt Network: TLS with the system's trust store and the host
// name checked (Qt's defaults, never loosened), HTTPS only. The version file is read with one
// GET; downloads are written to disk as they arrive, with progress, into a private directory.
// Everything runs on the thread of the Qt event loop that owns it (the main thread).
class MLNetworkAPI : public UpdateServerClient {
public:
    // A version file is a few lines: anything longer is not one.
    static constexpr qint64 kMaxVersionFileBytes = 64 * 1024;
    static constexpr const char* kBlobNotFound = "The specified blob does not exist.";

    // temporaryDirectory: where private download directories are made.
    MLNetworkAPI(UpdateServerAddress address, std::string temporaryDirectory);
    ~MLNetworkAPI() override;

    const UpdateServerAddress& address() const override { return address_; }
    std::string versionPath() const { return address_.versionPath(); }
    std::string downloadPath() const { return address_.downloadPath(); }
    std::string patchPath() const { return address_.patchPath(); }

    // The version file's text, or the failure (error or notReached of the check).
    void getVersionStringWithComplete(
        std::function<void(const std::optional<std::string>& text, const VersionCheck& failure)>
            complete);
    void checkVersionCompleteBlock(CheckCompletion completion) override;
    void downloadFromURL(const std::string& url, const std::optional<std::string>& directory,
                         Progress progress, DownloadCompletion completion) override;
    void cancelDownload() override;

private:
    UpdateServerAddress address_;
    std::string temporaryDirectory_;
    std::unique_ptr<QNetworkAccessManager> manager_;
    QPointer<QNetworkReply> downloadTask_;
    // Receiver of every reply's signals: going first, it cuts them off before the manager goes.
    std::unique_ptr<QObject> context_;
};

} // namespace moorline
