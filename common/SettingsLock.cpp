#include "common/SettingsLock.h"

#include "common/DataDirectoryRights.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>

namespace moorline {

SettingsLock::SettingsLock(const std::string& dataDirectory)
    : fd_(::open((dataDirectory + "/" + kFileName).c_str(),
                 O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY,
                 DataDirectoryRights::kFileMode)) {
    if (!fd_.valid())
        return;
    int result;
    do {
        result = ::flock(fd_.get(), LOCK_EX);
    } while (result != 0 && errno == EINTR);
    held_ = result == 0;
    // The umask may have narrowed the mode at creation; every user of the suite must be able to
    // open the file again.
    ::fchmod(fd_.get(), DataDirectoryRights::kFileMode);
}

} // namespace moorline
