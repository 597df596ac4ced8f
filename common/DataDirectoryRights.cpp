#include "common/DataDirectoryRights.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace moorline {

namespace {

constexpr int kMaxDepth = 64;

// Sets owner and mode on an open descriptor; directories are then walked through openat, so a
// link swapped in during the walk is never followed.
bool applyAt(int fd, gid_t group, int depth) {
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return false;
    bool ok = true;
    if (S_ISDIR(st.st_mode)) {
        ok = ::fchown(fd, 0, group) == 0 && ok;
        ok = ::fchmod(fd, DataDirectoryRights::kDirectoryMode) == 0 && ok;
        if (depth >= kMaxDepth)
            return false;
        const int dirFd = ::dup(fd);
        DIR* dir = dirFd >= 0 ? ::fdopendir(dirFd) : nullptr;
        if (!dir) {
            if (dirFd >= 0)
                ::close(dirFd);
            return false;
        }
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            const int child = ::openat(fd, name.c_str(),
                                       O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
            if (child < 0) {
                ok = false; // a symbolic link (ELOOP) or something we may not open: left alone
                continue;
            }
            ok = applyAt(child, group, depth + 1) && ok;
            ::close(child);
        }
        ::closedir(dir);
    } else if (S_ISREG(st.st_mode)) {
        ok = ::fchown(fd, 0, group) == 0 && ok;
        ok = ::fchmod(fd, DataDirectoryRights::kFileMode) == 0 && ok;
    }
    return ok;
}

gid_t lookUpGroup() {
    std::vector<char> buffer(16384);
    struct group entry {};
    struct group* found = nullptr;
    if (::getgrnam_r(DataDirectoryRights::kGroupName, &entry, buffer.data(), buffer.size(),
                     &found) == 0 &&
        found)
        return found->gr_gid;
    passwd user{};
    passwd* root = nullptr;
    if (::getpwuid_r(0, &user, buffer.data(), buffer.size(), &root) == 0 && root)
        return root->pw_gid;
    return 0;
}

} // namespace

gid_t DataDirectoryRights::group() {
    static const gid_t id = lookUpGroup();
    return id;
}

bool DataDirectoryRights::holds(const struct stat& directory) {
    return directory.st_uid == 0 && directory.st_gid == group() &&
           (directory.st_mode & 07777) == kDirectoryMode;
}

bool DataDirectoryRights::apply(const std::string& directory) {
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = applyAt(fd, group(), 0);
    ::close(fd);
    return ok;
}

bool DataDirectoryRights::applyToFile(const std::string& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::fchmod(fd, kFileMode) == 0;
    ::close(fd);
    return ok;
}

} // namespace moorline
