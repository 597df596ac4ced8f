#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace moorline {

// Who a file is and when it last changed: equal stamps mean that there is no need to read it
// again. Files are replaced by renaming, so a new version is a new inode as well.
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNanoseconds = 0;

    // None when the file cannot be looked at (missing, no access).
    static std::optional<FileStamp> of(const std::string& path);
    bool operator==(const FileStamp&) const = default;
};

} // namespace moorline
