/*
 * Fetches the update server's version file and downloads files over HTTPS, and while signatures
 * are required it refuses content that no trusted key has signed. A version check loads the file,
 * then its signature, and parses the text only after both have passed. A download streams into a
 * temporary file, which gets its final name once the transfer and the signature are accepted.
 * Reply handlers are tied to context_, so they end with this object. The running reply and the
 * download's state are also remembered, so that a cancel can reach either phase.
 */
#include "menubar/app/MLNetworkAPI.h"

#include "common/RVLog.h"
#include "menubar/rules/PatchDate.h"
#include "menubar/rules/UpdateSignature.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <stdlib.h>
#include <unistd.h>

namespace moorline {

namespace {

// Failures where no server answered: treated like a network that cannot be reached.
bool isNotReached(QNetworkReply::NetworkError error) {
    // The answer decides which field fetch() fills: these codes become notReached, while others,
    // such as the one for an HTTP 404, become an error.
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
        // The 9 is the length of "filename=". From attachment; filename="a.zip"; size=5 this takes
        // "a.zip" with its quotes, which are then stripped. The extended form filename*= does not
        // match the search.
        name = disposition.mid(at + 9).section(QLatin1Char(';'), 0, 0).trimmed();
        if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) &&
            name.endsWith(QLatin1Char('"')))
            name = name.mid(1, name.size() - 2);
    }
    if (name.isEmpty())
        name = reply.url().fileName(QUrl::FullyDecoded);
    const std::string plain = name.toStdString();
    // A slash could lead out of the download directory, so ../x is refused, and so is a name with
    // a leading dot. The empty result makes the download keep its temporary name.
    if (plain.empty() || plain == "." || plain == ".." || plain.front() == '.' ||
        plain.find('/') != std::string::npos || plain.find('\0') != std::string::npos)
        return "";
    return plain;
}

std::string fileNameOf(const std::string& url) {
    // Used in messages only: a path /a/b.txt gives b.txt, while an address that ends in a slash
    // has no file name and is shown whole.
    const QString name = QUrl(QString::fromStdString(url)).fileName(QUrl::FullyDecoded);
    return name.isEmpty() ? url : name.toStdString();
}

} // namespace

// State of one download. The reply handlers share its ownership, so it lives as long as one of
// them may still run; currentDownload_ does not keep it alive.
struct MLNetworkAPI::Download {
    std::string url;
    std::string directory;
    // True when the directory was made for this download alone, so a failure may remove it; a
    // directory named by the caller is left in place.
    bool ownDirectory = false;
    // Tells a cancel from a stalled transfer, since both can end the reply with
    // OperationCanceledError.
    bool cancelled = false;
    std::string temporaryPath;
    QFile file;
    DownloadCompletion completion;

    // The order matters: rmdir succeeds only on an empty directory, so the temporary file has to
    // go first.
    void discard() {
        file.close();
        ::unlink(temporaryPath.c_str());
        if (ownDirectory)
            ::rmdir(directory.c_str());
    }
    // Cleans up before reporting, so the partial file is already dealt with when the caller hears
    // of the failure. The result then has an empty path.
    void fail(int code, const std::string& description) {
        discard();
        if (completion)
            completion(DownloadResult{"", DownloadResult::Error{code, description}});
    }
};

MLNetworkAPI::MLNetworkAPI(UpdateConfiguration configuration, TrustedKeys keys,
                           std::string temporaryDirectory, Timeouts timeouts)
    : configuration_(std::move(configuration)), keys_(std::move(keys)),
      temporaryDirectory_(std::move(temporaryDirectory)), timeouts_(timeouts),
      manager_(std::make_unique<QNetworkAccessManager>()), context_(std::make_unique<QObject>()) {
    // Redirects are followed, never from HTTPS to plain HTTP.
    manager_->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

MLNetworkAPI::~MLNetworkAPI() {
    // Destroying the context first disconnects the reply handlers, so replies that end along with
    // the manager cannot call into a half-destroyed object.
    context_.reset();
}

// Loads a small file into memory and hands over its body with the outcome, in which at most one of
// error and notReached is set. If task is given, it receives the running reply, so that the caller
// can abort it.
void MLNetworkAPI::fetch(const std::string& url, qint64 maxBytes, Fetched fetched,
                         QPointer<QNetworkReply>* task) {
    QNetworkRequest request(QUrl(QString::fromStdString(url)));
    request.setTransferTimeout(timeouts_.answerMs);
    QNetworkReply* reply = manager_->get(request);
    if (task)
        *task = reply;
    // Set when the body outgrew maxBytes: the abort is ours, not a timeout.
    auto tooLarge = std::make_shared<bool>(false);
    QObject::connect(reply, &QNetworkReply::downloadProgress, context_.get(),
                     [reply, maxBytes, tooLarge](qint64 received, qint64) {
                         // Exactly maxBytes is still accepted: with a limit of 100, 100 bytes pass
                         // and 101 abort. The flag is set before abort(), because that call can
                         // emit finished() before it returns.
                         if (received > maxBytes) {
                             *tooLarge = true;
                             reply->abort();
                         }
                     });
    QObject::connect(
        reply, &QNetworkReply::finished, context_.get(), [reply, maxBytes, tooLarge, fetched] {
            // The reply is still emitting its signal here, so it may only be deleted once control
            // is back in the event loop.
            reply->deleteLater();
            // An aborted reply is closed: nothing to read.
            const QByteArray body = reply->isOpen() ? reply->readAll() : QByteArray();
            VersionCheck failure;
            // The order of these tests decides the message. The marker text wins over whatever
            // status came with it, and the size test must precede the cancel test because our own
            // abort gives the same error code.
            if (body.contains("BlobNotFound")) {
                failure.error = kBlobNotFound;
            } else if (*tooLarge) {
                failure.error = fileNameOf(reply->url().toString().toStdString()) +
                                " is larger than " + std::to_string(maxBytes) + " bytes.";
            } else if (reply->error() == QNetworkReply::OperationCanceledError ||
                       reply->error() == QNetworkReply::TimeoutError) {
                // The transfer timeout: connected, but no answer came.
                failure.notReached = kNoAnswer;
            } else if (isNotReached(reply->error())) {
                failure.notReached = reply->errorString().toStdString();
            } else if (reply->error() != QNetworkReply::NoError) {
                failure.error = reply->errorString().toStdString();
            }
            // The body is passed on even after a failure, so the receiver has to look at the
            // failure first.
            fetched(body, failure);
        });
}

// Checks the bytes in memory or, when bytes is null, the file at path. A signature that could not
// be fetched counts as a failed check. Callers must deal with fetched.notReached beforehand, since
// it is not looked at here. The caller gets a short message, while the detailed reason goes to the
// log.
bool MLNetworkAPI::signedByTrustedKey(const std::string& name, const QByteArray* bytes,
                                      const std::string& path, const QByteArray& signatureFile,
                                      const VersionCheck& fetched, std::string* error) const {
    const std::string_view signature(signatureFile.constData(), size_t(signatureFile.size()));
    std::string reason;
    if (fetched.error)
        reason = "no signature: " + *fetched.error;
    else if (bytes ? keys_.verifies(std::string_view(bytes->constData(), size_t(bytes->size())),
                                    signature, &reason)
                   : keys_.verifiesFile(path, signature, &reason))
        return true;
    *error = name + kNotSigned;
    RVLogAlert("%s (%s)", error->c_str(), reason.c_str());
    return false;
}

// Hands over either the text with an empty failure, or no text and the reason.
void MLNetworkAPI::getVersionStringWithComplete(
    std::function<void(const std::optional<std::string>&, const VersionCheck&)> complete) {
    if (!complete)
        return;
    if (configuration_.problem) {
        // Not another server than the administrator meant: none at all, and the reason.
        VersionCheck failure;
        failure.error = *configuration_.problem;
        RVLogAlert("%s", failure.error->c_str());
        // Deferred by a zero timer, so that the callback does not run inside this call, just as
        // with a real fetch.
        QTimer::singleShot(0, context_.get(),
                           [complete, failure] { complete(std::nullopt, failure); });
        return;
    }
    if (!configuration_.requireSignature)
        RVLogAlert("%s: RequireSignature=no: the update server's files are not checked for a "
                   "trusted signature",
                   UpdateConfiguration::kFile);
    const std::string url = versionPath();
    fetch(url, kMaxVersionFileBytes,
          [this, url, complete](const QByteArray& body, const VersionCheck& failure) {
              if (failure.error || failure.notReached)
                  return complete(std::nullopt, failure);
              if (!configuration_.requireSignature)
                  return complete(decodedText(body), failure);
              // The signature is checked against the raw bytes, so the body is kept undecoded
              // until the signature has arrived.
              fetch(
                  url + UpdateSignature::kSuffix, kMaxSignatureFileBytes,
                  [this, body, complete](const QByteArray& signature, const VersionCheck& fetched) {
                      // A server that cannot be reached says nothing about the signature, so this
                      // stays notReached and is not turned into a refusal.
                      if (fetched.notReached)
                          return complete(std::nullopt, fetched);
                      std::string error;
                      if (!signedByTrustedKey("The version file", &body, "", signature, fetched,
                                              &error)) {
                          VersionCheck refused;
                          refused.error = error;
                          return complete(std::nullopt, refused);
                      }
                      // The failure is empty at this point: notReached has returned above, and the
                      // signature check fails whenever an error is set.
                      complete(decodedText(body), fetched);
                  });
          });
}

void MLNetworkAPI::checkVersionCompleteBlock(CheckCompletion completion) {
    RVLogDebug("Update");
    getVersionStringWithComplete([completion](const std::optional<std::string>& text,
                                              const VersionCheck& failure) {
        // Starting from the fetch's outcome lets a failure pass through unchanged when there is no
        // text.
        VersionCheck check = failure;
        if (text) {
            if (auto problem = VersionFile::problem(*text)) {
                // Only the shortened, cleaned form: the file's bytes are not ours to log.
                RVLogAlert("%s", problem->c_str());
                check.error = std::move(problem);
            } else {
                // Reached only when VersionFile::problem() found nothing, so a check with an error
                // keeps its default answer.
                check.answer = VersionFile::parse(*text);
                const VersionFile& answer = check.answer;
                RVLogAlert("app version %s\npath %s", answer.appVersion.value_or("(null)").c_str(),
                           answer.appURL.value_or("(null)").c_str());
                RVLogAlert("patch version %s\npath %s",
                           answer.patchDate ? PatchDate::format(*answer.patchDate).c_str()
                                            : "(null)",
                           answer.patchURL.value_or("(null)").c_str());
            }
        }
        if (completion)
            completion(check);
    });
}

// Checks the address, prepares a temporary file and starts the transfer. Problems found before the
// request is sent are reported through completion before this call returns; later ones come from
// finishDownload(). A directory given by the caller must already exist, since it is not created
// here.
void MLNetworkAPI::downloadFromURL(const std::string& url,
                                   const std::optional<std::string>& directory, Progress progress,
                                   DownloadCompletion completion) {
    std::string cleaned = url;
    // Drops every space, even inside the path, because strict parsing would reject it: /a b.zip
    // becomes /ab.zip.
    std::erase(cleaned, ' ');
    const QUrl target(QString::fromStdString(cleaned), QUrl::StrictMode);
    const auto failNow = [&](int code, const std::string& description) {
        RVLogAlert("Download of %s: %s", cleaned.c_str(), description.c_str());
        if (completion)
            completion(DownloadResult{"", DownloadResult::Error{code, description}});
    };
    if (configuration_.problem)
        return failNow(QNetworkReply::ProtocolUnknownError, *configuration_.problem);
    // An installer package or a database over plain HTTP could be swapped on the way.
    if (!target.isValid() || target.scheme() != QStringLiteral("https") || target.host().isEmpty())
        return failNow(QNetworkReply::ProtocolUnknownError,
                       "Only HTTPS addresses are downloaded: \"" + cleaned + "\"");

    auto download = std::make_shared<Download>();
    download->url = cleaned;
    if (directory) {
        download->directory = *directory;
    } else {
        std::string made = temporaryDirectory_ + "/moorline-download-XXXXXX";
        // mkdtemp writes the real name over the X characters, so from here on the string holds the
        // directory that was created.
        if (!::mkdtemp(made.data()))
            return failNow(QNetworkReply::UnknownContentError,
                           "The download cannot start: " + temporaryDirectory_ + ": " +
                               std::strerror(errno));
        download->directory = made;
        download->ownDirectory = true;
    }
    // Lies in the same directory as the final file, so that the later rename stays within one file
    // system.
    std::string temporary = download->directory + "/.download-XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        // The message is built before rmdir, which could overwrite errno.
        const std::string reason =
            "The download cannot start: " + download->directory + ": " + std::strerror(errno);
        if (download->ownDirectory)
            ::rmdir(download->directory.c_str());
        return failNow(QNetworkReply::UnknownContentError, reason);
    }
    download->temporaryPath = temporary;
    // The file object takes over the descriptor and closes it, so it must not be closed
    // separately.
    download->file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle);
    // Moved only now: failNow uses the parameter itself, and its last use is above.
    download->completion = std::move(completion);

    QNetworkRequest request(target);
    // Limits the time without any data, not the whole duration, so a slow download that keeps
    // moving goes on.
    request.setTransferTimeout(timeouts_.stallMs);
    QNetworkReply* reply = manager_->get(request);
    downloadTask_ = reply;
    // Both members now refer to this download, so a cancel reaches only the one started last.
    currentDownload_ = download;
    // Each chunk goes to disk as it arrives, so a large file is not gathered in memory. A short
    // write ends the transfer.
    QObject::connect(reply, &QNetworkReply::readyRead, context_.get(), [reply, download] {
        const QByteArray bytes = reply->readAll();
        if (download->file.write(bytes) != bytes.size())
            reply->abort();
    });
    if (progress)
        QObject::connect(reply, &QNetworkReply::downloadProgress, context_.get(),
                         [progress](qint64 received, qint64 total) {
                             // An unknown size is passed on as -1, and a total of 0 is treated the
                             // same, so the receiver has one value to test.
                             progress(received, total > 0 ? total : -1);
                         });
    QObject::connect(reply, &QNetworkReply::finished, context_.get(), [this, reply, download] {
        reply->deleteLater();
        finishDownload(download, *reply);
    });
}

// Decides the outcome in a fixed order. The cancel flag comes first, because an abort would
// otherwise look like a stall, and the HTTP status comes before the general network error, so that
// the message carries the server's own answer.
void MLNetworkAPI::finishDownload(const std::shared_ptr<Download>& download, QNetworkReply& reply) {
    // Takes what arrived after the last readyRead. The flush below makes buffered data reach the
    // file now, so that a full disk shows up here.
    const QByteArray rest = reply.isOpen() ? reply.readAll() : QByteArray();
    const bool written = download->file.write(rest) == rest.size() && download->file.flush();
    download->file.close();
    // Without an HTTP answer the attribute is empty and this gives 0, which passes the next status
    // test and leaves the case to the reply's error code.
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (download->cancelled)
        return download->fail(DownloadResult::kCancelled, "cancelled");
    if (status >= 400) {
        const std::string reason =
            reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().toStdString();
        // Status 404 with its usual phrase reads "The server answered 404 Not Found.", and without
        // a phrase "The server answered 404."
        return download->fail(status, "The server answered " + std::to_string(status) +
                                          (reason.empty() ? "" : " " + reason) + ".");
    }
    if (reply.error() == QNetworkReply::OperationCanceledError ||
        reply.error() == QNetworkReply::TimeoutError)
        return download->fail(int(QNetworkReply::TimeoutError), kNoAnswer); // the stall timeout
    if (reply.error() != QNetworkReply::NoError)
        return download->fail(int(reply.error()), reply.errorString().toStdString());
    if (!written)
        return download->fail(int(QNetworkReply::UnknownContentError),
                              download->temporaryPath + ": " +
                                  download->file.errorString().toStdString());

    // Read now and captured by value, because the reply is already due for deletion and may be
    // gone when the signature arrives.
    std::string name = suggestedFileName(reply);
    // The success path, run directly when no signature is required, else after the signature
    // check. A directory made for the download stays, since it holds the delivered file.
    const auto place = [download, name] {
        DownloadResult result{download->temporaryPath, {}};
        if (!name.empty()) {
            const std::string destination = download->directory + "/" + name;
            std::error_code ignored;
            // An earlier file of that name makes way. Its absence is no error, so the code is
            // ignored.
            std::filesystem::remove(destination, ignored);
            // If the rename fails, the result keeps the temporary path, so the caller still gets
            // the complete file.
            if (std::rename(download->temporaryPath.c_str(), destination.c_str()) == 0)
                result.filePath = destination;
        }
        if (download->completion)
            download->completion(result);
    };
    if (!configuration_.requireSignature)
        return place();
    // The signature lies beside the file under the address that was asked for.
    const std::string shownName = name.empty() ? fileNameOf(download->url) : name;
    // Passing downloadTask_ makes this second request the current task, so cancelDownload() can
    // abort it too.
    fetch(
        download->url + UpdateSignature::kSuffix, kMaxSignatureFileBytes,
        [this, download, shownName, place](const QByteArray& signature,
                                           const VersionCheck& failure) {
            // The cancel may have come while the signature was loading, so the flag is tested
            // again.
            if (download->cancelled)
                return download->fail(DownloadResult::kCancelled, "cancelled");
            if (failure.notReached)
                return download->fail(int(QNetworkReply::TimeoutError), *failure.notReached);
            std::string error;
            // With null bytes the check reads the file from disk, still under its temporary name,
            // so a refused file never gets its final one.
            if (!signedByTrustedKey(shownName, nullptr, download->temporaryPath, signature, failure,
                                    &error))
                return download->fail(kNotSignedCode, error);
            place();
        },
        &downloadTask_);
}

// Only asks for the end: the finish handler cleans up and reports kCancelled. The flag is set
// before abort(), which can run that handler before it returns. With no download running, both
// steps do nothing.
void MLNetworkAPI::cancelDownload() {
    if (const auto download = currentDownload_.lock())
        download->cancelled = true;
    if (downloadTask_)
        downloadTask_->abort();
}

} // namespace moorline
