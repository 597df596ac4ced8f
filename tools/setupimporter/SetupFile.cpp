#include "tools/setupimporter/SetupFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace moorline {

SetupFile SetupFile::open(const std::string& path, uid_t owner) {
    // O_NONBLOCK keeps a FIFO planted at the path from blocking the open; it is cleared below.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT)
            return SetupFile(Status::Missing, std::strerror(error), nullptr);
        if (error == ELOOP)
            return SetupFile(Status::Refused, "is a symbolic link", nullptr);
        return SetupFile(Status::Refused, std::strerror(error), nullptr);
    }
    std::string reason;
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        reason = std::strerror(errno);
    else if (!S_ISREG(info.st_mode))
        reason = "is not a regular file";
    else if (info.st_uid != owner)
        reason =
            "is owned by uid " + std::to_string(info.st_uid) + ", not " + std::to_string(owner);
    else if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        reason = "is writable by group or others";
    else if (const int flags = ::fcntl(fd, F_GETFL);
             flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        reason = std::strerror(errno);
    std::FILE* stream = reason.empty() ? ::fdopen(fd, "r") : nullptr;
    if (!stream) {
        if (reason.empty())
            reason = std::strerror(errno);
        ::close(fd);
        return SetupFile(Status::Refused, reason, nullptr);
    }
    return SetupFile(Status::Opened, {}, stream);
}

} // namespace moorline
