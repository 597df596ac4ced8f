#pragma once

#include "common/FileDescriptor.h"

#include <string>

namespace moorline {

// The lock every program of the suite holds while it reads, changes and replaces the settings
// file: an exclusive advisory lock (flock) on the file "settings.lock" in the data directory,
// held for as long as the object lives. The lock file itself is never replaced or removed, so
// all programs lock the same inode. When the lock file cannot be opened (no data directory,
// no right to create it) the object holds nothing and says so in held(); the write that
// follows then fails or stands alone, as it would without the lock.
class SettingsLock {
public:
    static constexpr const char* kFileName = "settings.lock";

    // Waits until the lock is had.
    explicit SettingsLock(const std::string& dataDirectory);
    SettingsLock(const SettingsLock&) = delete;
    SettingsLock& operator=(const SettingsLock&) = delete;

    bool held() const { return held_; }

private:
    FileDescriptor fd_;
    bool held_ = false;
};

} // namespace moorline
