#pragma once

#include <cstdint>
#include <string>

namespace moorline {

class MLPaths;

// Installs a downloaded dock-model database archive. The archive holds the folder
// "MoorlinePatchMAC" at its top level; it is extracted into a new directory beside the installed
// database and swapped in with one rename, so the monitor never reads a half-written database
// and a failed extraction leaves the installed one as it was. A database whose date (first line
// of its info.txt) is older than the installed one's is refused. Nothing else of the archive
// reaches the data directory (its settings and event log stay out of an archive's reach).
// Before the swap the monitor's own model loader reads the extracted database with the
// monitor's limits: an index that loads no model, a model file it refuses or a file over its
// size limits refuses the whole archive, and the installed database (and its date) stays.
class ModelDatabaseInstaller {
public:
    // Far above any real database (a few hundred kilobytes), far below a full disk.
    static constexpr std::uint64_t kMaxBytes = 64ull * 1024 * 1024;
    static constexpr std::uint64_t kMaxEntries = 10000;

    explicit ModelDatabaseInstaller(MLPaths& paths) : paths_(paths) {}

    // Only for a path ending in ".zip" (others are ignored: true). After a successful
    // extraction the archive is deleted. error gets "unzip failed." for a missing archive, or
    // the reason the archive was refused or could not be put in place.
    bool install(const std::string& archivePath, std::string* error);

private:
    MLPaths& paths_;
};

} // namespace moorline
