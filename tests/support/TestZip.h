#pragma once

#include <string>
#include <vector>

namespace moorline::test {

// Writes zip archives for tests, with any entry names (also ones that escape), symbolic links
// and directories, as a hostile server could send them.
struct ZipEntry {
    enum class Kind { File, Directory, Link };
    std::string name;
    std::string content; // a link's target for Kind::Link
    Kind kind = Kind::File;
};

// True when the archive was written.
bool writeZip(const std::string& path, const std::vector<ZipEntry>& entries);

// A dock-model database folder "MoorlinePatchMAC" with its index (date line, then the model
// names) and each model file copied from sourceDirectory.
std::vector<ZipEntry> modelDatabaseEntries(const std::string& date,
                                           const std::vector<std::string>& models,
                                           const std::string& sourceDirectory);

} // namespace moorline::test
