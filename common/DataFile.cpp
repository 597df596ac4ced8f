#include "common/DataFile.h"

#include "common/AtomicFile.h"
#include "common/RVLog.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace moorline {

DataFile::Status DataFile::refuseLink(const std::string& path, std::string* error,
                                      LinkNotice* notice) {
    const std::string reason = path + " is a symbolic link: neither followed nor replaced";
    if (!notice || !notice->reported)
        RVLogTagAlert(kRVLogTagMonitor, "%s", reason.c_str());
    if (notice)
        notice->reported = true;
    if (error)
        *error = reason;
    return Status::Link;
}

void DataFile::noLink(LinkNotice* notice) {
    if (notice)
        notice->reported = false;
}

DataFile::Status DataFile::open(const std::string& path, FileDescriptor& fd, std::string* error,
                                std::size_t maxBytes, LinkNotice* notice) {
    // O_NOFOLLOW makes the open itself fail on a final link (ELOOP), so there is no window
    // between a check and the open; O_NONBLOCK keeps a FIFO from blocking the reader.
    FileDescriptor opened(
        ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!opened.valid()) {
        const int reason = errno;
        if (reason == ELOOP)
            return refuseLink(path, error, notice);
        noLink(notice);
        if (reason == ENOENT)
            return Status::Missing;
        if (error)
            *error = "open " + path + ": " + std::strerror(reason);
        return Status::Failed;
    }
    noLink(notice);
    struct stat st {};
    if (::fstat(opened.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<std::uint64_t>(st.st_size) > maxBytes) {
        if (error)
            *error =
                path + " is not a regular file of at most " + std::to_string(maxBytes) + " bytes";
        return Status::Failed;
    }
    fd = std::move(opened);
    return Status::Done;
}

DataFile::Status DataFile::read(const std::string& path, std::string& bytes, std::string* error,
                                std::size_t maxBytes, LinkNotice* notice) {
    FileDescriptor fd;
    const Status status = open(path, fd, error, std::numeric_limits<std::size_t>::max(), notice);
    if (status != Status::Done)
        return status;
    return readWholeDescriptor(fd.get(), path, bytes, error, maxBytes) ? Status::Done
                                                                       : Status::Failed;
}

DataFile::Status DataFile::write(const std::string& path, std::string_view bytes, mode_t mode,
                                 std::string* error, LinkNotice* notice) {
    return write(
        path, [bytes](const FileChunkWriter& write) { return write(bytes); }, mode, error, notice);
}

DataFile::Status DataFile::write(const std::string& path,
                                 const std::function<bool(const FileChunkWriter& write)>& produce,
                                 mode_t mode, std::string* error, LinkNotice* notice) {
    // rename(2) would replace a link rather than follow it; refusing keeps the link as it is,
    // so that whoever planted it can be found.
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
        return refuseLink(path, error, notice);
    noLink(notice);
    return writeFileAtomically(path, produce, mode, error) ? Status::Done : Status::Failed;
}

} // namespace moorline
