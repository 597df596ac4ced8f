/*
 * Builds zip archives with minizip from a list of entries. modelDatabaseEntries() prepares such a
 * list in memory, and writeZip() turns a list into a file.
 */
#include "tests/support/TestZip.h"

#include <zip.h>

#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace moorline::test {

bool writeZip(const std::string& path, const std::vector<ZipEntry>& entries) {
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    // After the first failure ok stays false, which skips the zip calls for the remaining entries.
    bool ok = true;
    for (const ZipEntry& entry : entries) {
        zip_fileinfo info{};
        unsigned mode = 0644 | S_IFREG;
        if (entry.kind == ZipEntry::Kind::Directory)
            mode = 0755 | S_IFDIR;
        else if (entry.kind == ZipEntry::Kind::Link)
            mode = 0777 | S_IFLNK;
        // Unix modes sit in the upper 16 bits: a plain file's 0100644 is 0x81A4 and gives
        // 0x81A40000.
        info.external_fa = uLong(mode) << 16;
        // "Made by" Unix (3), so the mode in the external attributes counts.
        ok = ok && zipOpenNewFileInZip4_64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0,
                                           nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0,
                                           -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr,
                                           0, (3 << 8) | 20, 0, 0) == ZIP_OK;
        if (ok && !entry.content.empty())
            ok = zipWriteInFileInZip(zip, entry.content.data(), unsigned(entry.content.size())) ==
                 ZIP_OK;
        ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
    }
    // Closing stands first in the expression so that it also happens after a failure.
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

std::vector<ZipEntry> modelDatabaseEntries(const std::string& date,
                                           const std::vector<std::string>& models,
                                           const std::string& sourceDirectory) {
    std::string index = date + "\n";
    std::vector<ZipEntry> entries{{"MoorlinePatchMAC/", "", ZipEntry::Kind::Directory}};
    for (const std::string& model : models) {
        index += model + "\n";
        // A model file that cannot be opened yields an entry with empty content, not an error.
        std::ifstream in(sourceDirectory + "/" + model + ".plist", std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        entries.push_back({"MoorlinePatchMAC/" + model + ".plist", bytes.str()});
    }
    // For date D and models A and B the index reads D, A, B, one to a line.
    entries.push_back({"MoorlinePatchMAC/info.txt", index});
    return entries;
}

} // namespace moorline::test
