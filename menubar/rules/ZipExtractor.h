#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>

namespace moorline {

// Extracts a whole zip archive (no password) into a directory, overwriting files of the same
// name. Archives come from the network, so an archive is refused as a whole, before anything
// is written, when one of its entries would land outside the destination (an absolute name,
// a ".." component), is a symbolic link or another special file, is encrypted, or when it
// has more entries than allowed. While writing, the bytes actually inflated are counted and
// extraction stops once they pass the size limit. After a failure the destination may hold
// part of the archive: callers extract into a fresh directory and drop it.
class ZipExtractor {
public:
    struct Limits {
        std::uint64_t maxBytes;   // all entries together, uncompressed
        std::uint64_t maxEntries; // files and directories
        mode_t fileMode;
        mode_t directoryMode;
    };

    // Whether a name from an archive stays inside the destination ("a/b.plist", "a/").
    static bool isContainedName(const std::string& name);
    static bool extract(const std::string& archivePath, const std::string& destination,
                        const Limits& limits, std::string* error);
};

} // namespace moorline
