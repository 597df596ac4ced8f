#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace moorline {

// Replaces the file at path atomically: a new file created exclusively in the same directory,
// written, flushed and renamed over the target. The new file gets the given mode (umask
// aside). On failure the old file is untouched and error (when given) says why.
bool writeFileAtomically(const std::string& path, std::string_view bytes, mode_t mode = 0664,
                         std::string* error = nullptr);

// The same for content made piece by piece, so that a large file need not be held in memory
// whole: produce hands each piece to its argument, which returns false when writing failed,
// and returns false itself to give up (the old file then stays).
using FileChunkWriter = std::function<bool(std::string_view chunk)>;
bool writeFileAtomically(const std::string& path,
                         const std::function<bool(const FileChunkWriter& write)>& produce,
                         mode_t mode = 0664, std::string* error = nullptr);

// The whole file, or false when it cannot be read. Reads at most maxBytes (untrusted input).
bool readWholeFile(const std::string& path, std::string& bytes, std::string* error = nullptr,
                   size_t maxBytes = 64u * 1024 * 1024);
// The same from an open descriptor (not closed here); path only names the file in errors. Only
// a regular file is read.
bool readWholeDescriptor(int fd, const std::string& path, std::string& bytes, std::string* error,
                         size_t maxBytes);

} // namespace moorline
