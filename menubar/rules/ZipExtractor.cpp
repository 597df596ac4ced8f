/*
 * Unpacks a zip archive in two passes over its directory. The first pass describes each entry and
 * refuses the archive on a bad name, kind, count or declared size, before the destination is
 * touched. The second walks the entries again in the same order and writes each one, using the
 * descriptions collected by the first. Files and directories are opened step by step relative to
 * the destination's descriptor without following links, and the inflated bytes are counted across
 * all entries against the same size limit.
 */
#include "menubar/rules/ZipExtractor.h"

#include "common/ErrorOut.h"
#include "common/FileDescriptor.h"

#include <unzip.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace moorline {

namespace {

constexpr unsigned kHostUnix = 3;       // "version made by", upper byte
constexpr unsigned long kEncrypted = 1; // general purpose flag bit 0

struct ZipCloser {
    void operator()(void* zip) const { unzClose(zip); }
};
using Zip = std::unique_ptr<void, ZipCloser>;

// Drops empty and "." parts, so "./a//b/" gives "a" and "b". It does not filter "..";
// isContainedName has to do that first.
std::vector<std::string> components(const std::string& name) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : name) {
        if (c == '/') {
            if (!part.empty() && part != ".")
                parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty() && part != ".")
        parts.push_back(part);
    return parts;
}

struct Entry {
    std::string name;
    bool directory;
};

// The current entry's name and kind, or a reason to refuse the archive.
bool describe(unzFile zip, Entry& entry, std::uint64_t& declared, std::string* error) {
    unz_file_info64 info{};
    char name[4096];
    if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
        return fail(error, "the archive's directory cannot be read");
    // The length test comes first because the library ends the name with a NUL only when it fits
    // the buffer. A shorter strlen then means a NUL inside the name, which would cut it off in the
    // system calls.
    if (info.size_filename >= sizeof name || std::strlen(name) != info.size_filename)
        return fail(error, "an entry has a name that is too long or holds a NUL byte");
    entry.name.assign(name, info.size_filename);
    if (!ZipExtractor::isContainedName(entry.name))
        return fail(error, "the entry \"" + entry.name + "\" would be written outside the folder");
    if (info.flag & kEncrypted)
        return fail(error, "the entry \"" + entry.name + "\" is encrypted");
    entry.directory = entry.name.back() == '/';
    // The upper 16 bits of the external attributes hold a Unix mode only when the archive was made
    // on Unix. A mode without type bits is accepted, and the trailing "/" alone then tells a
    // directory from a file.
    if ((info.version >> 8) == kHostUnix) {
        const unsigned mode = static_cast<unsigned>(info.external_fa >> 16) & S_IFMT;
        if (mode == S_IFDIR)
            entry.directory = true;
        else if (mode != 0 && mode != S_IFREG)
            return fail(error, "the entry \"" + entry.name + "\" is a link or a special file");
    }
    // Sums the sizes the archive claims; writeEntry counts the real ones, since the two can
    // differ.
    declared += info.uncompressed_size;
    return true;
}

// Opens (creating while create) each directory of parts below root without following links.
FileDescriptor openDirectories(int root, const std::vector<std::string>& parts, size_t count,
                               mode_t mode, std::string* error) {
    // A duplicate, so that the loop can replace current while the caller keeps its root for the
    // next entry.
    FileDescriptor current(::fcntl(root, F_DUPFD_CLOEXEC, 0));
    for (size_t i = 0; i < count && current.valid(); ++i) {
        // A directory that exists already is no error, as several entries usually share their
        // parents.
        if (::mkdirat(current.get(), parts[i].c_str(), mode) != 0 && errno != EEXIST) {
            fail(error, parts[i] + ": " + std::strerror(errno));
            return FileDescriptor();
        }
        // Opening relative to the previous directory with O_NOFOLLOW makes a link in the place of
        // a directory fail here instead of leading out of the destination.
        FileDescriptor next(::openat(current.get(), parts[i].c_str(),
                                     O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next.valid()) {
            fail(error, parts[i] + ": " + std::strerror(errno));
            return FileDescriptor();
        }
        ::fchmod(next.get(), mode); // the umask aside
        current = std::move(next);
    }
    return current;
}

bool writeEntry(unzFile zip, int root, const Entry& entry, const ZipExtractor::Limits& limits,
                std::uint64_t& written, std::string* error) {
    const auto parts = components(entry.name);
    if (entry.directory)
        return openDirectories(root, parts, parts.size(), limits.directoryMode, error).valid();
    // The last part is the file itself. There is at least one part because isContainedName refuses
    // names without any, so the subtraction cannot wrap.
    FileDescriptor parent =
        openDirectories(root, parts, parts.size() - 1, limits.directoryMode, error);
    if (!parent.valid())
        return false;
    // O_TRUNC replaces the content of an existing file, so of two entries with the same name the
    // later one wins.
    FileDescriptor file(::openat(parent.get(), parts.back().c_str(),
                                 O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC,
                                 limits.fileMode));
    if (!file.valid())
        return fail(error, entry.name + ": " + std::strerror(errno));
    ::fchmod(file.get(), limits.fileMode);
    if (unzOpenCurrentFile(zip) != UNZ_OK)
        return fail(error, entry.name + ": cannot be read from the archive");
    char buffer[64 * 1024];
    for (;;) {
        const int read = unzReadCurrentFile(zip, buffer, sizeof buffer);
        if (read < 0) {
            unzCloseCurrentFile(zip);
            return fail(error, entry.name + ": the archive is damaged");
        }
        if (read == 0)
            break;
        written += static_cast<std::uint64_t>(read);
        // Tested before the chunk is written, and with the total of all entries so far. With a
        // limit of 100000 bytes, a first chunk of 65536 is written; a second one of the same size
        // makes 131072 and is refused unwritten.
        if (written > limits.maxBytes) {
            unzCloseCurrentFile(zip);
            return fail(error, "the archive unpacks to more than " +
                                   std::to_string(limits.maxBytes) + " bytes");
        }
        // write may take only part of the chunk, so the rest is offered again from offset; an
        // interrupted call is repeated with the same offset.
        for (int offset = 0; offset < read;) {
            const ssize_t n = ::write(file.get(), buffer + offset, size_t(read - offset));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                unzCloseCurrentFile(zip);
                return fail(error, entry.name + ": " + std::strerror(errno));
            }
            offset += int(n);
        }
    }
    // A damaged entry shows as a CRC error when it is closed.
    if (unzCloseCurrentFile(zip) != UNZ_OK)
        return fail(error, entry.name + ": the archive is damaged");
    return true;
}

} // namespace

bool ZipExtractor::isContainedName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.front() == '\\')
        return false;
    std::string part;
    for (size_t i = 0; i <= name.size(); ++i) {
        // A backslash separates too where the archive was made: "..\x" escapes there.
        if (i == name.size() || name[i] == '/' || name[i] == '\\') {
            if (part == "..")
                return false;
            part.clear();
        } else {
            part += name[i];
        }
    }
    // Names such as "./" have no part left to create and are refused.
    return !components(name).empty();
}

bool ZipExtractor::extract(const std::string& archivePath, const std::string& destination,
                           const Limits& limits, std::string* error) {
    Zip zip(unzOpen64(archivePath.c_str()));
    if (!zip)
        return fail(error, "not a zip archive");

    // Look at every entry before writing anything.
    std::vector<Entry> entries;
    std::uint64_t declared = 0;
    for (int status = unzGoToFirstFile(zip.get()); status != UNZ_END_OF_LIST_OF_FILE;
         status = unzGoToNextFile(zip.get())) {
        if (status != UNZ_OK)
            return fail(error, "the archive's directory is damaged");
        // Tested before the entry is added, so exactly maxEntries entries are still accepted.
        if (entries.size() >= limits.maxEntries)
            return fail(error, "the archive has more than " + std::to_string(limits.maxEntries) +
                                   " entries");
        Entry entry;
        if (!describe(zip.get(), entry, declared, error))
            return false;
        entries.push_back(std::move(entry));
    }
    if (declared > limits.maxBytes)
        return fail(error, "the archive unpacks to more than " + std::to_string(limits.maxBytes) +
                               " bytes");

    // The destination must exist already; extract creates only what lies below it.
    FileDescriptor root(::open(destination.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!root.valid())
        return fail(error, destination + ": " + std::strerror(errno));
    std::uint64_t written = 0;
    size_t index = 0;
    for (int status = unzGoToFirstFile(zip.get()); status != UNZ_END_OF_LIST_OF_FILE;
         status = unzGoToNextFile(zip.get()), ++index) {
        // The index test keeps entries[index] in range should the second walk find more entries
        // than the first.
        if (status != UNZ_OK || index >= entries.size())
            return fail(error, "the archive's directory is damaged");
        if (!writeEntry(zip.get(), root.get(), entries[index], limits, written, error))
            return false;
    }
    return true;
}

} // namespace moorline
