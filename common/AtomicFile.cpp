#include "common/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace moorline {

namespace {

bool fail(std::string* error, const std::string& what) {
    if (error)
        *error = what + ": " + std::strerror(errno);
    return false;
}

// Closes the descriptor and, unless committed, removes the temporary file.
class TemporaryFile {
public:
    TemporaryFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    ~TemporaryFile() {
        if (fd_ >= 0)
            ::close(fd_);
        if (!committed_)
            ::unlink(path_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    int fd() const { return fd_; }
    const std::string& path() const { return path_; }
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }
    void commit() { committed_ = true; }

private:
    int fd_;
    std::string path_;
    bool committed_ = false;
};

std::string directoryOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

bool writeFileAtomically(const std::string& path, std::string_view bytes, mode_t mode,
                         std::string* error) {
    return writeFileAtomically(
        path, [bytes](const FileChunkWriter& write) { return write(bytes); }, mode, error);
}

bool writeFileAtomically(const std::string& path,
                         const std::function<bool(const FileChunkWriter& write)>& produce,
                         mode_t mode, std::string* error) {
    // mkstemp creates the file exclusively (O_EXCL), so nobody can slip a link in its place.
    std::string pattern = path + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return fail(error, "create " + pattern);
    TemporaryFile temporary(fd, name.data());

    bool failed = false;
    const FileChunkWriter write = [&](std::string_view chunk) {
        size_t done = 0;
        while (!failed && done < chunk.size()) {
            const ssize_t n = ::write(fd, chunk.data() + done, chunk.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                failed = !fail(error, "write " + temporary.path());
            else
                done += static_cast<size_t>(n);
        }
        return !failed;
    };
    if (!produce(write) || failed) {
        if (error && !failed)
            *error = "no content for " + path;
        return false;
    }
    if (::fchmod(fd, mode) != 0)
        return fail(error, "chmod " + temporary.path());
    if (::fsync(fd) != 0)
        return fail(error, "fsync " + temporary.path());
    if (!temporary.close())
        return fail(error, "close " + temporary.path());
    if (::rename(temporary.path().c_str(), path.c_str()) != 0)
        return fail(error, "rename to " + path);
    temporary.commit();

    // Make the rename itself durable.
    const int dir = ::open(directoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

bool readWholeFile(const std::string& path, std::string& bytes, std::string* error,
                   size_t maxBytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return fail(error, "open " + path);
    const bool ok = readWholeDescriptor(fd, path, bytes, error, maxBytes);
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return ok;
}

bool readWholeDescriptor(int fd, const std::string& path, std::string& bytes, std::string* error,
                         size_t maxBytes) {
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return fail(error, "stat " + path);
    if (!S_ISREG(st.st_mode)) {
        if (error)
            *error = path + " is not a regular file";
        return false;
    }
    std::string result;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(error, "read " + path);
        }
        if (n == 0)
            break;
        if (result.size() + static_cast<size_t>(n) > maxBytes) {
            if (error)
                *error = path + " is larger than " + std::to_string(maxBytes) + " bytes";
            return false;
        }
        result.append(buffer, static_cast<size_t>(n));
    }
    bytes = std::move(result);
    return true;
}

} // namespace moorline
