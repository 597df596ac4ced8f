#include "menubar/app/MLNetworkAPI.h"

#include "common/RVLog.h"
#include "menubar/rules/PatchDate.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <stdlib.h>
#include <unistd.h>

namespace moorline {

namespace {

constexpr int kVersionTimeoutMs = 30'000;
// Without a byte for this long a download is given up.
constexpr int kDownloadStallMs = 60'000;

// Failures where no server answered: treated like a network that cannot be reached.
bool isNotReached(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
        return true;
    default:
        return false;
    }
}

// The text of a version file whatever its encoding: a byte-order mark says which, else UTF-8.
std::string decodedText(const QByteArray& bytes) {
    const auto encoding = QStringConverter::encodingForData(bytes);
    QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8),
                           QStringConverter::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    return text.toStdString();
}

// The file name that the response suggests: Content-Disposition's filename, else the last
// segment of the final URL. Only a plain name counts (it is used inside our own directory).
std::string suggestedFileName(const QNetworkReply& reply) {
    QString name;
    const QString disposition =
        QString::fromLatin1(reply.rawHeader(QByteArrayLiteral("Content-Disposition")));
    const int at = disposition.indexOf(QStringLiteral("filename="), 0, Qt::CaseInsensitive);
    if (at >= 0) {
        name = disposition.mid(at + 9).section(QLatin1Char(';'), 0, 0).trimmed();
        if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) &&
            name.endsWith(QLatin1Char('"')))
            name = name.mid(1, name.size() - 2);
    }
    if (name.isEmpty())
        name = reply.url().fileName(QUrl::FullyDecoded);
    const std::string plain = name.toStdString();
    if (plain.empty() || plain == "." || plain == ".." || plain.front() == '.' ||
        plain.find('/') != std::string::npos || plain.find('\0') != std::string::npos)
        return "";
    return plain;
}

struct Download {
    std::string directory;
    bool ownDirectory = false;
    std::string temporaryPath;
    QFile file;

    void discard() {
        file.close();
        ::unlink(temporaryPath.c_str());
        if (ownDirectory)
            ::rmdir(directory.c_str());
    }
};

} // namespace

MLNetworkAPI::MLNetworkAPI(UpdateServerAddress address, std::string temporaryDirectory)
    : address_(std::move(address)), temporaryDirectory_(std::move(temporaryDirectory)),
      manager_(std::make_unique<QNetworkAccessManager>()), context_(std::make_unique<QObject>()) {
    // Redirects are followed, never from HTTPS to plain HTTP.
    manager_->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

MLNetworkAPI::~MLNetworkAPI() {
    context_.reset();
}

void MLNetworkAPI::getVersionStringWithComplete(
    std::function<void(const std::optional<std::string>&, const VersionCheck&)> complete) {
    QNetworkRequest request(QUrl(QString::fromStdString(versionPath())));
    request.setTransferTimeout(kVersionTimeoutMs);
    QNetworkReply* reply = manager_->get(request);
    QObject::connect(reply, &QNetworkReply::downloadProgress, context_.get(),
                     [reply](qint64 received, qint64) {
                         if (received > kMaxVersionFileBytes)
                             reply->abort();
                     });
    QObject::connect(reply, &QNetworkReply::finished, context_.get(), [reply, complete] {
        reply->deleteLater();
        if (!complete)
            return;
        const QByteArray body = reply->readAll();
        VersionCheck failure;
        if (body.contains("BlobNotFound")) {
            failure.error = kBlobNotFound;
        } else if (reply->error() == QNetworkReply::OperationCanceledError) {
            failure.error = "The version file is larger than " +
                            std::to_string(kMaxVersionFileBytes) + " bytes.";
        } else if (isNotReached(reply->error())) {
            failure.notReached = reply->errorString().toStdString();
        } else if (reply->error() != QNetworkReply::NoError) {
            failure.error = reply->errorString().toStdString();
        } else {
            complete(decodedText(body), failure);
            return;
        }
        complete(std::nullopt, failure);
    });
}

void MLNetworkAPI::checkVersionCompleteBlock(CheckCompletion completion) {
    RVLogDebug("Update");
    getVersionStringWithComplete([completion](const std::optional<std::string>& text,
                                              const VersionCheck& failure) {
        VersionCheck check = failure;
        if (text) {
            check.answer = VersionFile::parse(*text);
            const VersionFile& answer = check.answer;
            RVLogAlert("app version %s\npath %s", answer.appVersion.value_or("(null)").c_str(),
                       answer.appURL.value_or("(null)").c_str());
            RVLogAlert("patch version %s\npath %s",
                       answer.patchDate ? PatchDate::format(*answer.patchDate).c_str() : "(null)",
                       answer.patchURL.value_or("(null)").c_str());
        }
        if (completion)
            completion(check);
    });
}

void MLNetworkAPI::downloadFromURL(const std::string& url,
                                   const std::optional<std::string>& directory, Progress progress,
                                   DownloadCompletion completion) {
    std::string cleaned = url;
    std::erase(cleaned, ' ');
    const QUrl target(QString::fromStdString(cleaned), QUrl::StrictMode);
    const auto failNow = [&](int code, const std::string& description) {
        if (completion)
            completion(DownloadResult{"", DownloadResult::Error{code, description}});
    };
    // An installer package or a database over plain HTTP could be swapped on the way.
    if (!target.isValid() || target.scheme() != QStringLiteral("https") || target.host().isEmpty())
        return failNow(QNetworkReply::ProtocolUnknownError,
                       "Only HTTPS addresses are downloaded: \"" + cleaned + "\"");

    auto download = std::make_shared<Download>();
    if (directory) {
        download->directory = *directory;
    } else {
        std::string made = temporaryDirectory_ + "/moorline-download-XXXXXX";
        if (!::mkdtemp(made.data()))
            return failNow(QNetworkReply::UnknownContentError,
                           temporaryDirectory_ + ": " + std::strerror(errno));
        download->directory = made;
        download->ownDirectory = true;
    }
    std::string temporary = download->directory + "/.download-XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        const std::string reason = download->directory + ": " + std::strerror(errno);
        if (download->ownDirectory)
            ::rmdir(download->directory.c_str());
        return failNow(QNetworkReply::UnknownContentError, reason);
    }
    download->temporaryPath = temporary;
    download->file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle);

    QNetworkRequest request(target);
    request.setTransferTimeout(kDownloadStallMs);
    QNetworkReply* reply = manager_->get(request);
    downloadTask_ = reply;
    QObject::connect(reply, &QNetworkReply::readyRead, context_.get(), [reply, download] {
        const QByteArray bytes = reply->readAll();
        if (download->file.write(bytes) != bytes.size())
            reply->abort();
    });
    if (progress)
        QObject::connect(reply, &QNetworkReply::downloadProgress, context_.get(),
                         [progress](qint64 received, qint64 total) {
                             progress(received, total > 0 ? total : -1);
                         });
    QObject::connect(
        reply, &QNetworkReply::finished, context_.get(), [reply, download, completion] {
            reply->deleteLater();
            const QByteArray rest = reply->readAll();
            const bool written =
                download->file.write(rest) == rest.size() && download->file.flush();
            download->file.close();
            DownloadResult result;
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (reply->error() == QNetworkReply::OperationCanceledError) {
                result.error = {DownloadResult::kCancelled, "cancelled"};
            } else if (status >= 400) {
                const std::string reason =
                    reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute)
                        .toString()
                        .toStdString();
                result.error = {status, "The server answered " + std::to_string(status) +
                                            (reason.empty() ? "" : " " + reason) + "."};
            } else if (reply->error() != QNetworkReply::NoError) {
                result.error = {int(reply->error()), reply->errorString().toStdString()};
            } else if (!written) {
                result.error = {int(QNetworkReply::UnknownContentError),
                                download->temporaryPath + ": " +
                                    download->file.errorString().toStdString()};
            }
            if (result.error) {
                download->discard();
            } else {
                result.filePath = download->temporaryPath;
                const std::string name = suggestedFileName(*reply);
                if (!name.empty()) {
                    const std::string destination = download->directory + "/" + name;
                    std::error_code ignored;
                    std::filesystem::remove(destination, ignored);
                    if (std::rename(download->temporaryPath.c_str(), destination.c_str()) == 0)
                        result.filePath = destination;
                }
            }
            if (completion)
                completion(result);
        });
}

void MLNetworkAPI::cancelDownload() {
    if (downloadTask_)
        downloadTask_->abort();
}

} // namespace moorline
