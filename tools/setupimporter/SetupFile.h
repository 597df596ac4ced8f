#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <sys/types.h>

namespace moorline {

// The setup file lies in a directory anyone can write to and is read by a root process, so it
// is read only when nobody but its owner can have put it there: a regular file reached without
// following a symbolic link, owned by the expected user and not writable by group or others.
// The checks are made on the opened descriptor, so the file cannot be swapped in between.
class SetupFile {
public:
    enum class Status { Opened, Missing, Refused };

    static SetupFile open(const std::string& path, uid_t owner);

    Status status() const { return status_; }
    // Why the file was not opened (empty when it was).
    const std::string& reason() const { return reason_; }
    std::FILE* stream() const { return stream_.get(); }

private:
    SetupFile(Status status, std::string reason, std::FILE* stream)
        : status_(status), reason_(std::move(reason)), stream_(stream, &std::fclose) {}

    Status status_;
    std::string reason_;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> stream_;
};

} // namespace moorline
