#pragma once

#include "common/AtomicFile.h"
#include "common/FileDescriptor.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace moorline {

// Reads and writes of the files in the shared data directory (settings, config.json, event log,
// model database, interface names, user defaults). Root programs read and rewrite these files,
// and a symbolic link planted in place of one would make them copy a file of the system into
// the shared directory or write over it. So a final symbolic link is never followed and never
// replaced: the file reads as missing, a write to that name is refused, and either is reported
// with one line.
class DataFile {
public:
    enum class Status { Done, Missing, Link, Failed };

    // What a reader or writer that meets the same file again and again (the settings file every
    // second) has already said: a link is reported once while it stays.
    struct LinkNotice {
        bool reported = false;
    };

    static constexpr std::size_t kMaxBytes = 64u * 1024 * 1024;

    // The whole regular file (at most maxBytes). Failed carries the reason in error.
    static Status read(const std::string& path, std::string& bytes, std::string* error = nullptr,
                       std::size_t maxBytes = kMaxBytes, LinkNotice* notice = nullptr);
    // Atomic replacement (see writeFileAtomically) with the given mode.
    static Status write(const std::string& path, std::string_view bytes, mode_t mode = 0664,
                        std::string* error = nullptr, LinkNotice* notice = nullptr);
    // The same for content made piece by piece (see writeFileAtomically).
    static Status write(const std::string& path,
                        const std::function<bool(const FileChunkWriter& write)>& produce,
                        mode_t mode = 0664, std::string* error = nullptr,
                        LinkNotice* notice = nullptr);
    // The regular file opened for reading (at most maxBytes long); what read does with a link,
    // a missing file or a failure. fd receives the open descriptor on Done.
    static Status open(const std::string& path, FileDescriptor& fd, std::string* error = nullptr,
                       std::size_t maxBytes = kMaxBytes, LinkNotice* notice = nullptr);

private:
    static Status refuseLink(const std::string& path, std::string* error, LinkNotice* notice);
    static void noLink(LinkNotice* notice);
};

} // namespace moorline
