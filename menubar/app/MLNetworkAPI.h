#pragma once

#include "menubar/rules/TrustedKeys.h"
#include "menubar/rules/UpdateConfiguration.h"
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
// Every file taken from the server (the version file, each download) is accepted only with a
// signature "NAME.sig" beside it by one of the trusted keys, unless update.conf says
// RequireSignature=no; a refused file is gone before its completion is called.
// Everything runs on the thread of the Qt event loop that owns it (the main thread).
class MLNetworkAPI : public UpdateServerClient {
public:
    // A version file is a few lines: anything longer is not one.
    static constexpr qint64 kMaxVersionFileBytes = 64 * 1024;
    static constexpr qint64 kMaxSignatureFileBytes = 1024;
    static constexpr const char* kBlobNotFound = "The specified blob does not exist.";
    static constexpr const char* kNoAnswer = "The update server did not answer.";
    static constexpr const char* kNotSigned = " is not signed by a trusted key.";
    // Error code of a download whose file was refused for its signature.
    static constexpr int kNotSignedCode = -2;

    struct Timeouts {
        int answerMs = 30'000; // the version file and signatures
        int stallMs = 60'000;  // a download without a byte for this long
    };

    // temporaryDirectory: where private download directories are made. With a configuration
    // problem nothing is asked of any server: every check and download fails with it.
    MLNetworkAPI(UpdateConfiguration configuration, TrustedKeys keys,
                 std::string temporaryDirectory, Timeouts timeouts);
    MLNetworkAPI(UpdateConfiguration configuration, TrustedKeys keys,
                 std::string temporaryDirectory)
        : MLNetworkAPI(std::move(configuration), std::move(keys), std::move(temporaryDirectory),
                       Timeouts{}) {}
    ~MLNetworkAPI() override;

    const UpdateServerAddress& address() const override { return configuration_.address; }
    std::string versionPath() const { return configuration_.address.versionPath(); }
    std::string downloadPath() const { return configuration_.address.downloadPath(); }
    std::string patchPath() const { return configuration_.address.patchPath(); }

    // The version file's text, or the failure (error or notReached of the check).
    void getVersionStringWithComplete(
        std::function<void(const std::optional<std::string>& text, const VersionCheck& failure)>
            complete);
    void checkVersionCompleteBlock(CheckCompletion completion) override;
    void downloadFromURL(const std::string& url, const std::optional<std::string>& directory,
                         Progress progress, DownloadCompletion completion) override;
    void cancelDownload() override;

private:
    struct Download;
    using Fetched = std::function<void(const QByteArray& body, const VersionCheck& failure)>;
    // One small file (at most maxBytes) with one GET; failure as in a check.
    void fetch(const std::string& url, qint64 maxBytes, Fetched fetched,
               QPointer<QNetworkReply>* task = nullptr);
    // Checks signatureFile (fetched: how its fetch ended) against the bytes, or the file at
    // path; false, logged with the reason, with "NAME is not signed by a trusted key." in error.
    bool signedByTrustedKey(const std::string& name, const QByteArray* bytes,
                            const std::string& path, const QByteArray& signatureFile,
                            const VersionCheck& fetched, std::string* error) const;
    void finishDownload(const std::shared_ptr<Download>& download, QNetworkReply& reply);

    UpdateConfiguration configuration_;
    TrustedKeys keys_;
    std::string temporaryDirectory_;
    Timeouts timeouts_;
    std::unique_ptr<QNetworkAccessManager> manager_;
    QPointer<QNetworkReply> downloadTask_;
    std::weak_ptr<Download> currentDownload_;
    // Receiver of every reply's signals: going first, it cuts them off before the manager goes.
    std::unique_ptr<QObject> context_;
};

} // namespace moorline
